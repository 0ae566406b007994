// The rows of the scene grammar's table (SceneGrammar.h).
#include "tests/host/SceneGrammar.h"

#include "tests/support/CommandTexts.h"

namespace curvetally::testing {
namespace {

using namespace std::literals;

// Both statements end in LF, so whatever a row appends starts on a new line, and that line is the
// third. This is why rows built as these points plus one bad statement expect an error at "3:",
// and rows that also add a curve first expect it at "4:". Adding or removing a line here would
// shift all of those expected numbers. The points differ in x alone, so a curve from 1 to 2
// measures exactly 1.
const std::string kPoints = "point 1 0 0 0\npoint 2 1 0 0\n";  // one apart
// Names points 1 and 2 without declaring them, so a row must put both before it, since a point has
// to be declared before use. Flags 1 set the selected bit and neither continuity bit, which keeps
// the curve's single segment in the total. Polygon ID 1 is taken by this line: a row that adds a
// second curve gives it another ID, unless the repeated ID is the very thing it tests, as in
// polygon_declared_twice.
const std::string kCurve = "polygon 1 CURV 1 Default 1 2\n";
// The total of one curve between points that lie one apart, with the six decimals and the unit of
// the report. Rows with several curves expect it too when only one of them counts: in
// layers_entered_again polygons 1 and 3 are in the unselected layer 2, so only polygon 2 in layer
// 3 adds its length, and a layer state that was lost or carried over would give another total.
const std::string kUnit = "1.000000 m";
// Stands for a scene that was accepted but adds no length, which is not the same as the empty
// total of a row that expects an error. Several causes lead here: no polygons, a curve or layer
// not selected, a type other than CURV, fewer than two points, the same point twice, or continuity
// ends that leave no segment. An empty file is accepted as well, and so expects this total.
const std::string kZero = "0.000000 m";
// The straight distances between neighbouring points are about 2.291, 2.693, 4.359 and 4.583,
// together 13.925, while the row expects 14.313727. The measured curve bends through its points,
// so code that merely added up the chords would fail here, though it would pass the rows with
// two-point curves. With flags 13 (8 + 4 + 1: selected, both ends continuity points) only the
// stretch from point 2 to point 4 counts, hence the smaller 7.295352 in five_points_continuity.
const std::string kFivePoints =
    "point 1 0 0 0\npoint 2 1 2 0.5\npoint 3 3 1 -1\npoint 4 4 4 2\npoint 5 6 0 1\n"
    "polygon 1 CURV 1 Default 1 2 3 4 5\n";
// examples/five-points.scene as it stands, nine lines with a comment first, and its total the README gives.
const std::string kFivePointsFile =
    "# One open curve through five points. Expected:\n#   Total length of curves: 14.313727 m\n"
    "point 1 0 0 0\npoint 2 1 2 0.5\npoint 3 3 1 -1\npoint 4 4 4 2\npoint 5 6 0 1\n\n"
    "polygon 1 CURV 1 Default 1 2 3 4 5\n";

// `text` with each LF replaced by `end`.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  // Built as a new string because the length may change: with CR LF as `end` each line end grows
  // from one byte to two. The input must use bare LF. A CR already in front of an LF would be
  // kept, so CR LF would turn into CR CR LF, which the grammar counts as two line ends, and the
  // line numbers a row expects would no longer fit.
  std::string converted;
  // The one-character string is needed because both arms of the conditional must give a
  // std::string, and `end` may hold two bytes. The count comes first in that constructor, then the
  // character. With CR LF as `end`, "a", LF, "b" becomes "a", CR, LF, "b"; bytes other than LF
  // pass through unchanged, NUL included, since the loop goes by the string's size.
  for (const char byte : text) converted += byte == '\n' ? end : std::string(1, byte);
  return converted;
}

// A curve between the points with flags `flags`, type `type`.
std::string Curve(const std::string& flags, const std::string& type = "CURV") {
  return kPoints + "polygon 1 " + type + " " + flags + " Default 1 2\n";
}

}  // namespace

// Each row gives a name, the scene's text, the expected total and the expected error, the latter
// from its line number on, without the file's name. Exactly one of total and error is empty. Some
// rows add a fifth text, what the parser holds after reading: comments are gone, numbers are
// rewritten (0x1.8p1 as 3, flags 0x0000000D as 13), type codes are in hex, and polygons list
// positions in the point list instead of IDs, so points 7, 4294967295, 7 become 0 1 0.
const std::vector<SceneRow>& SceneRows() {
  // Built once, on the first call, from the strings above, so that call must come after this
  // file's own statics are initialised. When adding rows: text with a NUL inside needs the s
  // suffix, or it ends at the NUL. A \x escape takes in every hex digit after it, so a literal is
  // split where a digit or a letter from a to f follows, as in "Oberfl\xC3\xA4" "che". In
  // token_cut_before_a_utf8_sequence, 31 bytes are kept, not 32: "a" and fifteen two-byte
  // sequences, as the sixteenth would end at byte 33.
  static const std::vector<SceneRow> rows = {
      // Line ends, and how lines are counted.
      {"lf", kPoints + kCurve, kUnit, ""},
      {"crlf", "point 1 0 0 0\r\npoint 2 1 0 0\r\npolygon 1 CURV 1 Default 1 2\r\n", kUnit, ""},
      {"cr", "point 1 0 0 0\rpoint 2 1 0 0\rpolygon 1 CURV 1 Default 1 2\r", kUnit, ""},
      {"mixed_line_ends", "point 1 0 0 0\r\npoint 2 1 0 0\rpolygon 1 CURV 1 Default 1 2\n", kUnit, ""},
      {"no_last_line_end", kPoints + "polygon 1 CURV 1 Default 1 2", kUnit, ""},
      {"crlf_is_one_line_end", "point 1 0 0 0\r\nbogus\r\n", "", "2: unknown statement 'bogus'"},
      {"lf_cr_is_two", "point 1 0 0 0\n\rbogus\n", "", "3: unknown statement 'bogus'"},
      {"cr_cr_is_two", "point 1 0 0 0\r\rbogus", "", "3: unknown statement 'bogus'"},
      {"crlf_crlf_is_two", "point 1 0 0 0\r\n\r\nbogus", "", "3: unknown statement 'bogus'"},
      {"cr_after_a_comment", "# comment\rpoint 1 0 0 0\rpoint 2 1 0 0", kZero, "", "point 1 0 0 0\npoint 2 1 0 0\n"},
      {"crlf_after_a_comment", "# comment\r\npoint 1 0 0 0\r\npoint 2 1 0 0\r\n", kZero, "",
       "point 1 0 0 0\npoint 2 1 0 0\n"},
      {"cr_after_a_trailing_comment", "point 1 0 0 0\rpoint 2 1 0 0 # comment\r", kZero, "",
       "point 1 0 0 0\npoint 2 1 0 0\n"},
      // The example file saved with each line end, and with a bad line after its nine.
      {"example_lf", kFivePointsFile, "14.313727 m", ""},
      {"example_crlf", WithLineEnds(kFivePointsFile, "\r\n"), "14.313727 m", ""},
      {"example_cr", WithLineEnds(kFivePointsFile, "\r"), "14.313727 m", ""},
      {"example_lf_then_a_bad_line", kFivePointsFile + "bogus\n", "", "10: unknown statement 'bogus'"},
      {"example_crlf_then_a_bad_line", WithLineEnds(kFivePointsFile + "bogus\n", "\r\n"), "",
       "10: unknown statement 'bogus'"},
      {"example_cr_then_a_bad_line", WithLineEnds(kFivePointsFile + "bogus\n", "\r"), "",
       "10: unknown statement 'bogus'"},
      {"byte_order_mark", "\xEF\xBB\xBF" + kPoints + kCurve, kUnit, ""},
      {"byte_order_mark_before_a_bad_line", "\xEF\xBB\xBFvertex", "", "1: unknown statement 'vertex'"},
      {"byte_order_mark_then_cr", "\xEF\xBB\xBF\rbogus", "", "2: unknown statement 'bogus'"},
      {"byte_order_mark_later", "point 1 0 0 0\n\xEF\xBB\xBFpoint 2 1 0 0\n", "",
       "2: unknown statement '\\xEF\\xBB\\xBFpoint'"},
      // Tokens: spaces and tabs separate them, nothing else does.
      {"tabs_and_spaces", "\tpoint 1\t0  0 0 \npoint\t\t2 1 0\t0\t\n  polygon 1 CURV 1 Default 1 2  \n", kUnit, ""},
      {"vertical_tab", "point 1 0 0 0\npoint\v2 1 0 0\n", "", "2: unknown statement 'point\\x0B2'"},
      {"vertical_tab_in_a_coordinate", "point 1 0\v5 0 0", "", "1: bad coordinate '0\\x0B5'"},
      {"form_feed", "point 1 0 0 0\f0\n", "", "1: bad coordinate '0\\x0C0'"},
      {"no_break_space",
       "point 1\xC2\xA0"
       "0 0 0\n",
       "", "1: point takes ID X Y Z, got 3 values"},
      {"blank_lines", "\n \n\t\n" + kPoints + "\n\n" + kCurve + "\n", kUnit, ""},
      {"empty", "", kZero, ""},
      // Comments.
      {"comments", "# a scene\n" + kPoints + "polygon 1 CURV 1 Default 1 2 # the curve\n#", kUnit, ""},
      {"comment_without_space", "point 1 0 0 0#first\npoint 2 1 0 0#\npolygon 1 CURV 1 Default 1 2#", kUnit, ""},
      {"comment_hides_a_point", kPoints + "polygon 1 CURV 1 Default 1 #2\n", kZero, ""},
      {"nul_in_a_comment", "# \0\x01\n"s + kPoints + kCurve, kUnit, ""},
      // Tokens in messages: bytes that are not printable as \xNN, UTF-8 as it is; a token of
      // 40 bytes whole, from 41 on its first 32 and its length, cut before a UTF-8 sequence
      // that would not fit.
      {"unknown_statement", "vertex 1 0 0 0", "", "1: unknown statement 'vertex'"},
      {"nul_in_a_statement", "ver\0tex 1"s, "", "1: unknown statement 'ver\\x00tex'"},
      {"coordinate_not_utf8", "point 1 \xE9 0 0", "", "1: bad coordinate '\\xE9'"},
      {"statement_in_utf8", "d\xC3\xA9j\xC3\xA0", "", "1: unknown statement 'd\xC3\xA9j\xC3\xA0'"},
      {"token_of_40_bytes", "point 1 0 " + std::string(40, 'a') + " 0", "",
       "1: bad coordinate '" + std::string(40, 'a') + "'"},
      {"token_of_41_bytes", "point 1 0 " + std::string(41, 'a') + " 0", "",
       "1: bad coordinate '" + std::string(32, 'a') + "...' (41 bytes)"},
      {"token_cut_before_a_utf8_sequence",
       "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
       "\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9",
       "",
       "1: unknown statement "
       "'a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
       "\xA9\xC3\xA9...' (41 bytes)"},
      // Coordinates, read as strtod reads the whole token in the C locale.
      {"hex_coordinates", "point 1 0x0p0 -0x0.0p0 0X0P+0\npoint 2 0x1p0 0x.0p1 0x0\n" + kCurve, kUnit, ""},
      {"hex_without_exponent", "point 1 0 0 0\npoint 2 0x1 0 0\n" + kCurve, kUnit, ""},
      {"decimal_forms", "point 1 -0 +0 0.\npoint 2 .1e1 0e5 0E-5\n" + kCurve, kUnit, ""},
      {"coordinate_word", "point 1 0 zero 0", "", "1: bad coordinate 'zero'"},
      {"exponent_without_digits", "point 1 1e 0 0\n", "", "1: bad coordinate '1e'"},
      {"decimal_comma", "point 1 1,5 0 0\n", "", "1: bad coordinate '1,5'"},
      {"hex_inf", "point 1 0xinf 0 0\n", "", "1: bad coordinate '0xinf'"},
      {"digit_separator", "point 1 1_0 0 0\n", "", "1: bad coordinate '1_0'"},
      {"arabic_indic_digit", "point 1 \xD9\xA1 0 0\n", "", "1: bad coordinate '\xD9\xA1'"},
      {"fullwidth_digit", "point 1 \xEF\xBC\x91 0 0\n", "", "1: bad coordinate '\xEF\xBC\x91'"},
      {"infinite", "point 1 0 0 0\npoint 2 inf 0 0\n" + kCurve, kNotFinite, ""},
      {"infinity_spellings", "point 1 -Infinity 0 0\npoint 2 INF 0 0\n" + kCurve, kNotFinite, ""},
      {"nan", "point 1 0 0 0\npoint 2 NaN 0 0\n" + kCurve, kNotFinite, ""},
      {"nan_payload", "point 1 0 0 0\npoint 2 nan(7) nan() 0\n" + kCurve, kNotFinite, ""},
      {"decimal_overflow", "point 1 0 0 0\npoint 2 1e999 0 0\n" + kCurve, kNotFinite, ""},
      {"hex_overflow", "point 1 0 0 0\npoint 2 -0x1p99999 0 0\n" + kCurve, kNotFinite, ""},
      {"underflow", "point 1 0 0 0\npoint 2 1 1e-999 -0x1p-99999\n" + kCurve, kUnit, ""},
      // Point IDs: decimal, unsigned, 32 bits, unique, declared before use.
      {"point_id_hex", "point 0x1 0 0 0\n", "", "1: bad point ID '0x1'"},
      {"point_id_sign", "point +1 0 0 0\n", "", "1: bad point ID '+1'"},
      {"point_id_negative", "point 1 0 0 0\npoint 2 1 0 0\npolygon 1 CURV 1 Default 1 -2\n", "",
       "3: bad point ID '-2'"},
      {"point_id_largest", "point 4294967295 0 0 0\npoint 2 1 0 0\npolygon 4294967295 CURV 1 Default 4294967295 2\n",
       kUnit, ""},
      {"point_declared_negative", "point -1 0 0 0", "", "1: bad point ID '-1'"},
      {"point_id_33_bits", "point 4294967296 0 0 0\n", "", "1: bad point ID '4294967296'"},
      {"point_id_leading_zeros", "point 01 0 0 0\npoint 2 1 0 0\npolygon 1 CURV 1 Default 1 002\n", kUnit, ""},
      {"point_id_arabic_indic_digit", "point \xD9\xA1 0 0 0\n", "", "1: bad point ID '\xD9\xA1'"},
      {"point_declared_twice", "point 1 0 0 0\npoint 01 1 0 0\n", "", "2: point 1 declared twice"},
      {"point_declared_twice_alike", "point 1 0 0 0\npoint 1 1 1 1", "", "2: point 1 declared twice"},
      {"unknown_point_after_blank_lines", "\n\npolygon 1 CURV 1 Default 9", "", "3: unknown point 9"},
      {"unknown_point", "point 1 0 0 0\npolygon 1 CURV 1 Default 1 2\n", "", "2: unknown point 2"},
      {"point_declared_after_use", "point 1 0 0 0\npolygon 1 CURV 1 Default 1 2\npoint 2 1 0 0\n", "",
       "2: unknown point 2"},
      {"polygon_declared_twice", kPoints + kCurve + "polygon 1 FACE 0 Default\n", "", "4: polygon 1 declared twice"},
      {"polygon_declared_twice_without_points", "polygon 1 CURV 1 A\npolygon 1 CURV 1 B", "",
       "2: polygon 1 declared twice"},
      {"point_and_polygon_share_an_id", kPoints + "polygon 2 CURV 1 Default 1 2\n", kUnit, ""},
      {"polygon_id_hex", kPoints + "polygon 0x1 CURV 1 Default 1 2\n", "", "3: bad polygon ID '0x1'"},
      // Flags: decimal or 0x hex, 32 bits; bit 0 selects, bits 2 and 3 make end points continuity points.
      {"flags_hex", Curve("0x1"), kUnit, ""},
      {"flags_hex_capital", Curve("0X01"), kUnit, ""},
      {"flags_other_bits", Curve("0x10003"), kUnit, ""},
      {"flags_unselected", Curve("0"), kZero, ""},
      {"flags_continuity", Curve("5"), kZero, ""},
      {"flags_largest", Curve("4294967295"), kZero, ""},
      {"flags_largest_hex", Curve("0xFFFFFFFF"), kZero, ""},
      {"flags_33_bits", Curve("4294967296"), "", "3: bad polygon flags '4294967296'"},
      {"flags_33_bits_hex", Curve("0x100000000"), "", "3: bad polygon flags '0x100000000'"},
      {"flags_prefix_alone", Curve("0x"), "", "3: bad polygon flags '0x'"},
      {"flags_sign", Curve("+1"), "", "3: bad polygon flags '+1'"},
      {"flags_control_character", "polygon 1 CURV \x01 D", "", "1: bad polygon flags '\\x01'"},
      {"flags_hex_not_a_digit", "polygon 1 CURV 0x1G Default", "", "1: bad polygon flags '0x1G'"},
      {"flags_negative", "polygon 1 CURV -1 Default", "", "1: bad polygon flags '-1'"},
      {"flags_arabic_indic_digit", Curve("\xD9\xA1"), "", "3: bad polygon flags '\xD9\xA1'"},
      // Type codes: four printable ASCII characters; only CURV is measured.
      {"type_face", Curve("1", "FACE"), kZero, ""},
      {"type_lower_case", Curve("1", "curv"), kZero, ""},
      {"type_punctuation", Curve("1", "C!R~"), kZero, ""},
      {"type_five_characters", Curve("1", "CURVE"), "", "3: polygon type must be four ASCII characters, not 'CURVE'"},
      {"type_five_characters_first", "polygon 1 CURVE 1 Default", "",
       "1: polygon type must be four ASCII characters, not 'CURVE'"},
      {"type_three_characters", Curve("1", "CUR"), "", "3: polygon type must be four ASCII characters, not 'CUR'"},
      {"type_not_ascii", Curve("1", "C\xC3\x9CRV"), "",
       "3: polygon type must be four ASCII characters, not 'C\xC3\x9CRV'"},
      {"type_control_character", Curve("1", "CUR\x7F"), "",
       "3: polygon type must be four ASCII characters, not 'CUR\\x7F'"},
      // Layers: polygons before the first layer line are in layer 1, selected.
      {"layer_unselected_first", "layer 2 unselected\n" + kPoints + kCurve, kZero, ""},
      {"layer_selected_first", "layer 2 selected\n" + kPoints + kCurve, kUnit, ""},
      {"layer_after_polygons", kPoints + kCurve + "layer 3 unselected\npolygon 2 CURV 1 Default 1 2\n", kUnit, ""},
      {"layer_1_entered_again", kPoints + kCurve + "layer 1 selected\npolygon 2 CURV 1 Default 2 1\n", "2.000000 m",
       ""},
      {"layer_1_entered_unselected", kPoints + kCurve + "layer 1 unselected\n", "",
       "4: layer 1 declared both selected and unselected"},
      {"layer_1_implicit_then_unselected", "polygon 1 CURV 1 A\nlayer 1 unselected", "",
       "2: layer 1 declared both selected and unselected"},
      {"layers_entered_again",
       "layer 2 unselected\n" + kPoints +
           "polygon 1 CURV 1 Default 1 2\nlayer 3 selected\npolygon 2 CURV 1 Default 1 2\n" +
           "layer 2 unselected\npolygon 3 CURV 1 Default 2 1\n",
       kUnit, ""},
      {"layer_entered_with_another_state", "layer 2 unselected\nlayer 2 selected\n", "",
       "2: layer 2 declared both selected and unselected"},
      {"layer_entered_selected_then_unselected", "layer 2 selected\nlayer 2 unselected", "",
       "2: layer 2 declared both selected and unselected"},
      {"layer_negative", "layer -9223372036854775808 selected\n" + kPoints + kCurve, kUnit, ""},
      {"layer_beyond_64_bits", "layer 9223372036854775808 selected\n", "", "1: bad layer number '9223372036854775808'"},
      {"layer_sign", "layer +1 selected\n", "", "1: bad layer number '+1'"},
      {"layer_arabic_indic_digit", "layer \xD9\xA1 selected\n", "", "1: bad layer number '\xD9\xA1'"},
      {"layer_number_word", "layer x selected", "", "1: bad layer number 'x'"},
      {"layer_state_word", "layer 2 hidden", "", "1: layer state must be selected or unselected, not 'hidden'"},
      {"layer_state_capital", "layer 1 Selected\n", "",
       "1: layer state must be selected or unselected, not 'Selected'"},
      {"layer_2_without_state", "layer 2", "", "1: layer takes NUMBER selected|unselected"},
      {"layer_without_state", "layer 1\n", "", "1: layer takes NUMBER selected|unselected"},
      {"layer_extra_token", "layer 1 selected 2\n", "", "1: layer takes NUMBER selected|unselected"},
      // Statements and their fields.
      {"point_missing_a_field", "point 1 0 0\n", "", "1: point takes ID X Y Z, got 3 values"},
      {"point_extra_field", "point 1 0 0 0 0\n", "", "1: point takes ID X Y Z, got 5 values"},
      {"polygon_missing_its_surface", kPoints + "polygon 1 CURV 1\n", "",
       "3: polygon takes ID TYPE FLAGS SURFACE [POINT-ID ...]"},
      {"polygon_missing_its_surface_first", "polygon 1 CURV 1", "",
       "1: polygon takes ID TYPE FLAGS SURFACE [POINT-ID ...]"},
      {"polygon_without_points", kPoints + "polygon 1 CURV 1 Default\n", kZero, ""},
      {"polygon_of_one_point", kPoints + "polygon 1 CURV 1 Default 1\n", kZero, ""},
      {"repeated_point", kPoints + "polygon 1 CURV 1 Default 2 2\n", kZero, ""},
      {"statement_capital", "Point 1 0 0 0\n", "", "1: unknown statement 'Point'"},
      {"surface_not_ascii",
       kPoints + "polygon 1 CURV 1 Oberfl\xC3\xA4"
                 "che 1 2\n",
       kUnit, ""},
      {"surface_not_utf8", kPoints + "polygon 1 CURV 1 D\xFF 1 2\n", kUnit, ""},
      // Every statement, layers left and entered again, what the parser holds: the curve's
      // ends are continuity points and leave no segment, the others are no curves.
      {"statements_layers_and_comments",
       "# a comment\n"
       "point 7 1 -2.5 0x1.8p1   # trailing comment\n"
       "\tpoint 4294967295 inf -nan 1e-320\r\n"
       "\n"
       "polygon 1 CURV 0x0000000D Default 7 4294967295 7\n"
       "layer 5 unselected\n"
       "polygon 2 FACE 1 Skin\n"
       "layer 1 selected\n"
       "polygon 3 PTCH 4294967295 Skin 7\n",
       kZero, "",
       "point 7 1 -2.5 3\n"
       "point 4294967295 inf -nan 1e-320\n"
       "layer 1 selected\n"
       "layer 5 unselected\n"
       "polygon 1 0x43555256 13 Default layer 1: 0 1 0\n"
       "polygon 2 0x46414345 1 Skin layer 5:\n"
       "polygon 3 0x50544348 4294967295 Skin layer 1: 0\n"},
      // Measured curves: the README's five points, with end points that are continuity points, and two curves.
      {"five_points", kFivePoints, "14.313727 m", ""},
      {"five_points_continuity",
       "point 1 0 0 0\npoint 2 1 2 0.5\npoint 3 3 1 -1\npoint 4 4 4 2\npoint 5 6 0 1\n"
       "polygon 1 CURV 13 Default 1 2 3 4 5\n",
       "7.295352 m", ""},
      {"two_curves", kPoints + "point 3 3 4 0\n" + kCurve + "polygon 2 CURV 1 Default 1 3\n", "6.000000 m", ""},
  };
  // Hands out the table itself, not a copy. It is const and lives until the program ends, so
  // callers may keep references to single rows. The order is that of the source, and each row
  // stands alone with its whole scene in its text. In the last one the curves measure 1 and 5 (3
  // across, 4 up), so 6.000000 shows that the lengths of separate curves are added.
  return rows;
}

}  // namespace curvetally::testing
