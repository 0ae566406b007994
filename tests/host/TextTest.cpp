// Names converted between UTF-8 and UTF-16 exactly or not at all, and text
// made fit for a one-line message: escaped, and cut short with its length.
#include <gtest/gtest.h>

#include <string>

#include "host/Printable.h"
#include "host/Utf16.h"

namespace curvetally::host {
namespace {

// Each pair by hand from the encodings' rules; every one converts both ways.
TEST(Text, WellFormedTextConvertsBothWaysExactly) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"a.scene", u"a.scene"},
      {"\xC3\xA9", u"\x00E9"},                        // é, two bytes
      {"\xE6\xA8\xA1", u"\x6A21"},                    // 模, three bytes
      {"\xEF\xBF\xBD", u"\xFFFD"},                    // the replacement character itself
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},          // U+1F600, a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},          // U+10FFFF, the last code point
      {"\xED\x9F\xBF\xEE\x80\x80", u"\xD7FF\xE000"},  // either side of the surrogates
  };
  for (const auto& c : cases) {
    std::u16string utf16;
    std::string utf8;
    EXPECT_TRUE(Utf16FromUtf8(c.utf8, utf16)) << c.utf8;
    EXPECT_EQ(utf16, c.utf16) << c.utf8;
    EXPECT_TRUE(Utf8FromUtf16(c.utf16, utf8)) << c.utf8;
    EXPECT_EQ(utf8, c.utf8);
  }
}

// What has no exact counterpart is refused, the output left as it was: a
// replacement character in its place would name another file.
TEST(Text, TextWithNoExactCounterpartIsRefused) {
  const std::string notUtf8[] = {
      "a\xFF.scene",       // a byte no UTF-8 has
      "\x80",              // a continuation byte alone
      "\xC3",              // a sequence cut short
      "a\xE6\xA8",         // the same, three bytes long
      "\xC0\xAF",          // an overlong '/'
      "\xE0\x80\xAF",      // the same in three bytes
      "\xED\xA0\x80",      // an encoded surrogate, U+D800
      "\xF4\x90\x80\x80",  // U+110000, past the last code point
      "\xC3\x28",          // a lead byte followed by ASCII
  };
  for (const std::string& text : notUtf8) {
    std::u16string utf16 = u"kept";
    EXPECT_FALSE(Utf16FromUtf8(text, utf16)) << Printable(text);
    EXPECT_EQ(utf16, u"kept") << Printable(text);
  }
  const struct {
    std::u16string utf16;
    const char* shown;
  } loneSurrogates[] = {
      {u"a\xD800.scene", "a\\uD800.scene"},
      {u"\xDC00", "\\uDC00"},                              // a low half alone
      {u"m\xDBFF", "m\\uDBFF"},                            // a high half at the end
      {u"b\xDE00\xD83D.scene", "b\\uDE00\\uD83D.scene"},   // a pair the wrong way round
      {u"\xD83D\xD83D\xDE00", "\\uD83D\xF0\x9F\x98\x80"},  // a high half, then a pair
  };
  for (const auto& c : loneSurrogates) {
    std::string utf8 = "kept";
    EXPECT_FALSE(Utf8FromUtf16(c.utf16, utf8)) << c.shown;
    EXPECT_EQ(utf8, "kept") << c.shown;
    EXPECT_EQ(ShownUtf16(c.utf16), c.shown);
  }
  EXPECT_EQ(ShownUtf16(u"\xD83D\xDE00.scene"), "\xF0\x9F\x98\x80.scene");
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A name is shown whole up to 160 bytes, else by its first 128 (less, not to
// split a UTF-8 sequence) and its length; a token whole up to 40, else by its
// first 32. Escapes count as the one byte each stands for.
TEST(Text, NamesAndTokensAreEscapedAndCutShort) {
  const std::string controls = Repeated("\x1B\a\r\n", 150000);  // 600,000 bytes
  const std::string accented = std::string(127, 'a') + "\xC3\xA9" + std::string(100, 'b');
  const struct {
    std::string shown;
    std::string expected;
  } cases[] = {
      {Named("scenes/a.scene"), "scenes/a.scene"},
      {Named(std::string(160, 'x')), std::string(160, 'x')},
      {Named(std::string(161, 'x')), std::string(128, 'x') + "... (161 bytes)"},
      {Named(std::string(122880, 'x')), std::string(128, 'x') + "... (122880 bytes)"},
      {Named(controls), Repeated("\\x1B\\x07\\r\\n", 32) + "... (600000 bytes)"},
      {Named(accented), std::string(127, 'a') + "... (229 bytes)"},
      {Named("a\x1B[2J\a.scene"), "a\\x1B[2J\\x07.scene"},
      {Quoted("abc"), "'abc'"},
      {Quoted(std::string(40, 'x')), "'" + std::string(40, 'x') + "'"},
      {Quoted(std::string(41, 'x')), "'" + std::string(32, 'x') + "...' (41 bytes)"},
      {Quoted("CurveTally", '"'), "\"CurveTally\""},
      {Quoted(controls, '"'), "\"" + Repeated("\\x1B\\x07\\r\\n", 8) + "...\" (600000 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

}  // namespace
}  // namespace curvetally::host
