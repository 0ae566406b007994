#include "host/ModuleFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace curvetally::host {
namespace {

// The little-endian number of `n` bytes at `bytes`.
std::uint64_t Little(const unsigned char* bytes, int n) {
  std::uint64_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// What the headers name so far, against what the file holds.
struct Extent {
  const RegularFile& file;
  std::uint64_t named = 0;  // the end of the furthest byte named
  bool truncated = false;
};

// Notes that the headers name the `n` bytes at `offset`; false when the file
// lacks some of them.
bool Names(Extent& extent, std::uint64_t offset, std::uint64_t n) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  extent.named = std::max(extent.named, offset > most - n ? most : offset + n);
  const bool held = n <= extent.file.size && offset <= extent.file.size - n;
  extent.truncated = extent.truncated || !held;
  return held;
}

std::string Verdict(const Extent& extent) {
  if (!extent.truncated) return {};
  return "the file is truncated: it holds " + std::to_string(extent.file.size) + " of the " +
         std::to_string(extent.named) + " bytes its headers name";
}

}  // namespace

std::string ElfTruncation(const RegularFile& file) {
  unsigned char header[64];
  if (!ReadAt(file, 0, header, 4) || std::memcmp(header,
                                                 "\x7F"
                                                 "ELF",
                                                 4) != 0)
    return {};
  Extent extent{file};
  if (!Names(extent, 0, 6)) return Verdict(extent);
  ReadAt(file, 0, header, 6);
  const bool wide = header[4] == 2;
  if ((header[4] != 1 && !wide) || header[5] != 1) return {};  // a class or byte order the loader refuses
  const std::uint64_t headerSize = wide ? 64 : 52;
  if (!Names(extent, 0, headerSize) || !ReadAt(file, 0, header, headerSize)) return Verdict(extent);
  const std::uint64_t tableOffset = wide ? Little(header + 32, 8) : Little(header + 28, 4);
  const std::uint64_t entrySize = Little(header + (wide ? 54 : 42), 2);
  const std::uint64_t entries = Little(header + (wide ? 56 : 44), 2);
  if (entrySize != (wide ? 56u : 32u)) return {};  // the loader refuses the file
  if (!Names(extent, tableOffset, entries * entrySize)) return Verdict(extent);
  for (std::uint64_t i = 0; i < entries; ++i) {
    unsigned char entry[56];
    if (!ReadAt(file, tableOffset + i * entrySize, entry, entrySize)) return Verdict(extent);
    constexpr std::uint64_t kLoadable = 1;
    if (Little(entry, 4) != kLoadable) continue;
    Names(extent, wide ? Little(entry + 8, 8) : Little(entry + 4, 4),
          wide ? Little(entry + 32, 8) : Little(entry + 16, 4));
  }
  return Verdict(extent);
}

std::string PeTruncation(const RegularFile& file) {
  unsigned char dos[64];
  if (!ReadAt(file, 0, dos, 2) || dos[0] != 'M' || dos[1] != 'Z') return {};
  Extent extent{file};
  if (!Names(extent, 0, sizeof dos) || !ReadAt(file, 0, dos, sizeof dos)) return Verdict(extent);
  // The signature and the file header, then the optional header.
  const std::uint64_t pe = Little(dos + 0x3C, 4);
  unsigned char head[24 + 64];
  if (!Names(extent, pe, 24) || !ReadAt(file, pe, head, 24)) return Verdict(extent);
  if (std::memcmp(head, "PE\0\0", 4) != 0) return {};
  const std::uint64_t sections = Little(head + 6, 2);
  const std::uint64_t optionalSize = Little(head + 20, 2);
  if (optionalSize < 64) return {};  // no optional header the loader would take
  if (!Names(extent, pe + 24, optionalSize) || !ReadAt(file, pe + 24, head + 24, 64)) return Verdict(extent);
  Names(extent, 0, Little(head + 24 + 60, 4));  // SizeOfHeaders
  const std::uint64_t table = pe + 24 + optionalSize;
  if (!Names(extent, table, sections * 40)) return Verdict(extent);
  for (std::uint64_t i = 0; i < sections; ++i) {
    unsigned char section[40];
    if (!ReadAt(file, table + i * 40, section, sizeof section)) return Verdict(extent);
    const std::uint64_t rawSize = Little(section + 16, 4);
    if (rawSize != 0) Names(extent, Little(section + 20, 4), rawSize);
  }
  return Verdict(extent);
}

}  // namespace curvetally::host
