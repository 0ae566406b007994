// Module files against their headers: the host refuses a file that lacks a
// byte its headers name, before the system's loader maps it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ModuleFileCheck.h"

namespace curvetally::host {
namespace {

namespace fs = std::filesystem;

// Writes the low `size` bytes of `value` at `offset`, least significant first, over whatever is
// there. The string grows with zeros when it is too short and is never cut, so fields can be set
// in any order and a field nobody sets reads as zero. Put(bytes, 0x3C, 64, 4) on "MZ" gives 64
// bytes, the last four being 40 00 00 00 in hex.
void Put(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes a segment names end at offset + fileSize: {1, 256, 44} needs a file of 300 bytes. In a
// 32-bit file both values are cut to their low four bytes.
struct Segment {
  std::uint32_t type;  // 1 loadable, 4 a note
  std::uint64_t offset;
  std::uint64_t fileSize;
};

// An ELF file header and program header table, 64-bit or 32-bit, the table
// right after the header.
std::string Elf(bool wide, const std::vector<Segment>& segments) {
  std::string bytes =
      "\x7F"
      "ELF";
  bytes += wide ? '\2' : '\1';
  bytes += '\1';  // little-endian
  // The fixed sizes of the ELF file header and of one program header. They set the boundaries the
  // cases test: two segments in a 64-bit file end the table at 64 + 2 * 56 = 176.
  const std::size_t header = wide ? 64 : 52;
  const std::size_t entry = wide ? 56 : 32;
  Put(bytes, wide ? 32 : 28, header, wide ? 8 : 4);  // e_phoff
  // The size of one table entry, then the number of entries; a reader needs both to know where the
  // table ends.
  Put(bytes, wide ? 54 : 42, entry, 2);
  Put(bytes, wide ? 56 : 44, segments.size(), 2);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::size_t at = header + i * entry;
    Put(bytes, at, segments[i].type, 4);
    // The two classes order their fields differently: a 64-bit entry has its flags between type
    // and offset, so the offset is at 8 rather than 4.
    Put(bytes, at + (wide ? 8 : 4), segments[i].offset, wide ? 8 : 4);
    Put(bytes, at + (wide ? 32 : 16), segments[i].fileSize, wide ? 8 : 4);
    Put(bytes, at + (wide ? 48 : 28), 0x1000, wide ? 8 : 4);  // alignment, read by no check
  }
  // Matters when there are no segments: the last field written then ends at byte 58 of a 64-bit
  // header (46 of a 32-bit one), and the header must still be 64 (or 52) bytes long.
  bytes.resize(header + segments.size() * entry, '\0');
  return bytes;
}

// Offset first, the reverse of the order in the section table, where the size precedes it. {512,
// 100} names bytes up to 612.
struct Section {
  std::uint32_t rawOffset;
  std::uint32_t rawSize;
};

// A PE32 file: the DOS header, the PE header at `peOffset`, a 224-byte
// optional header and the section table.
std::string Pe(std::uint32_t peOffset, std::uint32_t headersSize, const std::vector<Section>& sections) {
  std::string bytes = "MZ";
  Put(bytes, 0x3C, peOffset, 4);
  // Pads up to the PE header, so that the signature appended next lands exactly at `peOffset`.
  // That offset must be at least 64, or this would cut off the field just written at 0x3C.
  bytes.resize(peOffset, '\0');
  // The length is given because a plain literal would end at its first NUL and lose two bytes of
  // the signature.
  bytes += std::string("PE\0\0", 4);
  // Offsets from here on count from the signature: the section count at 6, the optional header's
  // size at 20, the optional header itself at 24.
  Put(bytes, peOffset + 6, sections.size(), 2);
  Put(bytes, peOffset + 20, 224, 2);
  Put(bytes, peOffset + 24, 0x10B, 2);  // PE32
  Put(bytes, peOffset + 24 + 60, headersSize, 4);
  const std::size_t table = peOffset + 24 + 224;
  bytes.resize(table, '\0');
  for (std::size_t i = 0; i < sections.size(); ++i) {
    Put(bytes, table + i * 40 + 16, sections[i].rawSize, 4);
    Put(bytes, table + i * 40 + 20, sections[i].rawOffset, 4);
  }
  // The last field written ends at byte 24 of a 40-byte entry, so the final entry has to be filled
  // out.
  bytes.resize(table + sections.size() * 40, '\0');
  return bytes;
}

// `named` is the end of the part found missing, which for segments and sections is the furthest
// end any of them names.
std::string Truncated(std::uint64_t holds, std::uint64_t named) {
  return "the file is truncated: it holds " + std::to_string(holds) + " of the " + std::to_string(named) +
         " bytes its headers name";
}

// An empty `verdict` means that the check has no objection, which is also its answer to a file of
// another format.
struct HeaderCase {
  const char* name;
  std::string headers;
  std::size_t size;  // the file's: `headers` padded with zeros or cut
  std::string verdict;
};

// `headers` padded with zeros or cut to `size` bytes, written and checked.
std::string Check(std::string headers, std::size_t size, bool pe) {
  headers.resize(size, '\0');
  // A name of this process's own: the tests run in parallel processes.
  const fs::path file = fs::temp_directory_path() / ("curvetally-module-check-" + std::to_string(::getpid()) + ".p");
  // The unnamed stream is destroyed at the end of this statement, so the bytes are written out and
  // the file closed before it is opened for the check.
  std::ofstream(file, std::ios::binary) << headers;
  RegularFile opened;
  const std::string why = OpenRegularFile(file.string(), opened);
  // The prefix matches no row's verdict, so a file that cannot be opened fails its row and shows
  // why.
  if (!why.empty()) return "cannot open: " + why;
  // The caller chooses the format, not the bytes, so a file with the wrong magic still reaches the
  // check that has to pass it over.
  const std::string verdict = pe ? PeTruncation(opened) : ElfTruncation(opened);
  fs::remove(file);
  return verdict;
}

TEST(ModuleFileCheck, AnElfFileMustHoldItsHeadersAndLoadableSegments) {
  // Adding 0x200 to this passes 2^64 and would wrap round to 0x100. The expected verdict names the
  // largest 64-bit value instead.
  const std::uint64_t huge = 0xFFFFFFFFFFFFFF00u;
  // Headers are judged in the order they are needed: five bytes fall short of the six that give
  // class and byte order, 63 of the 64-byte header, 175 of the 176 that end a table of two.
  // Segments come after that.
  const HeaderCase cases[] = {
      {"segment ends at the file's end", Elf(true, {{1, 0, 200}}), 200, ""},
      {"segment one byte past", Elf(true, {{1, 0, 200}}), 199, Truncated(199, 200)},
      {"the furthest segment is named", Elf(true, {{1, 0, 120}, {1, 256, 44}}), 299, Truncated(299, 300)},
      {"a second segment ends at the end", Elf(true, {{1, 0, 120}, {1, 256, 44}}), 300, ""},
      {"a note past the end is not loaded", Elf(true, {{1, 0, 200}, {4, 900, 100}}), 200, ""},
      {"an end past 2^64", Elf(true, {{1, huge, 0x200}}), 200, Truncated(200, 0xFFFFFFFFFFFFFFFFu)},
      {"cut in the program headers", Elf(true, {{1, 0, 100}, {1, 0, 100}}), 175, Truncated(175, 176)},
      {"program headers end at the end", Elf(true, {{1, 0, 100}, {1, 0, 100}}), 176, ""},
      {"cut in the file header", Elf(true, {}), 63, Truncated(63, 64)},
      {"cut after the magic", Elf(true, {}), 5, Truncated(5, 6)},
      {"32-bit, segment one byte past", Elf(false, {{1, 0, 120}}), 119, Truncated(119, 120)},
      {"32-bit, segment ends at the end", Elf(false, {{1, 0, 120}}), 120, ""},
      {"32-bit, cut in the file header", Elf(false, {}), 51, Truncated(51, 52)},
      {"no ELF file: the loader's to refuse",
       "\x7F"
       "ELX" +
           std::string(100, '\0'),
       4, ""},
      {"big-endian: the loader's to refuse",
       std::string("\x7F"
                   "ELF\2\2",
                   6),
       6, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.headers, c.size, false), c.verdict) << c.name;
}

TEST(ModuleFileCheck, APeFileMustHoldItsHeadersAndSectionData) {
  // The section table of a PE header at 64 ends at 64 + 24 + 224 + 40 = 352.
  const HeaderCase cases[] = {
      {"section data ends at the file's end", Pe(64, 512, {{512, 100}}), 612, ""},
      {"section data one byte past", Pe(64, 512, {{512, 100}}), 611, Truncated(611, 612)},
      {"the furthest section is named", Pe(64, 512, {{700, 50}, {512, 100}}), 749, Truncated(749, 750)},
      {"a section with no raw data", Pe(64, 512, {{512, 100}, {5000, 0}}), 612, ""},
      {"headers one byte past", Pe(64, 613, {{512, 100}}), 612, Truncated(612, 613)},
      {"cut in the section table", Pe(64, 352, {{0, 0}}), 351, Truncated(351, 352)},
      {"section table ends at the end", Pe(64, 352, {{0, 0}}), 352, ""},
      {"cut in the PE header", Pe(64, 352, {}), 87, Truncated(87, 88)},
      {"PE header past the end", Pe(1000, 0, {}), 200, Truncated(200, 1024)},
      {"cut in the DOS header", Pe(64, 352, {}), 63, Truncated(63, 64)},
      {"no PE signature: the loader's to refuse", "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0NE", 6), 200,
       ""},
      {"no MZ: the loader's to refuse", "ZM" + std::string(100, '\0'), 102, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.headers, c.size, true), c.verdict) << c.name;
}

}  // namespace
}  // namespace curvetally::host
