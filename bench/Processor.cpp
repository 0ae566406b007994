/*
 * Builds two text descriptions of the running processor from cpuid and the compiler's feature
 * queries. Both always return printable text, falling back to a fixed phrase when there is nothing
 * to report.
 */
#include "bench/Processor.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace curvetally::bench {

std::string ProcessorName() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned words[12] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    if (__get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                    &words[4 * leaf + 3]) == 0)
      return "unknown x86 processor";
  }
  // The 48 brand bytes may fill the array with no terminator, so the extra zeroed byte guarantees
  // one.
  char brand[sizeof words + 1] = {};
  std::memcpy(brand, words, sizeof words);
  std::string name(brand);
  name.erase(0, name.find_first_not_of(' '));
  // On an all-blank name the erase above has emptied the string; npos + 1 wraps to 0 here, which
  // is a valid position.
  name.erase(name.find_last_not_of(' ') + 1);
  unsigned a = 0, b = 0, c = 0, d = 0;
  __get_cpuid(1, &a, &b, &c, &d);
  // With a = 0x906EA the family is 6 + 0 = 6 and the model is 0xE | 0x90 = 158.
  const unsigned family = ((a >> 8) & 0xFu) + ((a >> 20) & 0xFFu);
  const unsigned model = ((a >> 4) & 0xFu) | ((a >> 12) & 0xF0u);
  return name + ", family " + std::to_string(family) + " model " + std::to_string(model);
#else
  return "not an x86 processor";
#endif
}

std::string ProcessorFeatures() {
  std::string features;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
  const auto add = [&features](const char* name, bool has) {
    if (has) features += features.empty() ? name : std::string(" ") + name;
  };
  add("sse2", __builtin_cpu_supports("sse2"));
  add("avx", __builtin_cpu_supports("avx"));
  add("avx2", __builtin_cpu_supports("avx2"));
  add("fma", __builtin_cpu_supports("fma"));
  add("avx512f", __builtin_cpu_supports("avx512f"));
#endif
  return features.empty() ? "none the kernels use" : features;
}

}  // namespace curvetally::bench
