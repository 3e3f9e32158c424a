// Charset names, the built-in table and the tables built from it.
#include "charset.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "text.h"

namespace cs = zvn_core::charset;

namespace {

// Table keys and codes are UTF-32, so test literals written as UTF-8 are decoded into code points
// before comparison.
std::u32string u32(std::string_view s) { return zvn_text::decode_utf8(s); }

// Only ids present in the built tables may be passed, because the find result is dereferenced
// without a check.
const cs::DecodeTable& decoder(std::string_view id) { return cs::TABLES().decoders.find(id)->second; }
const cs::Table& table(std::string_view id) { return cs::TABLES().tables.find(id)->second; }

// These cases show how names are matched. Surrounding white space is trimmed, including no-break
// and em spaces, and case is ignored, also for accented letters. Inner spacing and punctuation
// must match an alias exactly: "vni  windows" and "tcvn3(abc)" are not aliases. Anything unmatched
// falls back to "unicode", including empty, blank and ill-formed input.
TEST(CharsetNames, NormalizeAcceptsAliasesOnly) {
  struct Case {
    const char* name;
    const char* id;
  };
  const Case cases[] = {
      {" VNI Windows ", "vni_windows"},
      {"\t VNI WINDOWS\n", "vni_windows"},
      {"UTF-8", "unicode"},
      {"NCR", "ncr_decimal"},
      {"nCr", "ncr_decimal"},
      {"abc", "tcvn3"},
      {"ABC", "tcvn3"},
      {"TCVN3 (ABC)", "tcvn3"},
      {"\xC2\xA0viscii\xE2\x80\x83", "viscii"},  // no-break space, em space
      {"Unicode t\xe1\xbb\x95 h\xe1\xbb\xa3p", "unicode_nfd"},
      {"UNICODE T\xe1\xbb\x94 H\xe1\xbb\xa2P", "unicode_nfd"},
      {"Unicode t\xe1\xbb\x95 h\xe1\xbb\xa3p (NFD)", "unicode"},
      // the same words with the letters decomposed: no normalisation is applied
      {"unicode to\xcc\x9b\xcc\x89 ho\xcc\x9b\xcc\xa3p", "unicode"},
      {"tcvn3(abc)", "unicode"},
      {"vni-windows", "unicode"},
      {"vni  windows", "unicode"},
      {"bkhcm", "unicode"},
      {"", "unicode"},
      {"   ", "unicode"},
      {"windows-1258", "cp1258"},
      {"Windows 1258 Codepage", "cp1258"},
      {"decomposed", "unicode_nfd"},
      {"NFD", "unicode_nfd"},
      {"nfc", "unicode"},
      {"utf8", "unicode"},
      {"BKHCM 2", "bkhcm2"},
      {"bkhcm_2", "unicode"},
      {"Vietware X", "vietware_x"},
      {"vietware full", "vietware_full"},
      {"NCR Hex", "ncr_hex"},
      {"Unicode C String Hex", "cstring_hex"},
      {"unicode c string decimal", "cstring_decimal"},
      {"\xff\xfe", "unicode"},  // ill-formed UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(cs::normalize(c.name), c.id) << "name: " << c.name;
}

// The unicode_nfd display name falls back to "unicode" when normalised (see the cases above), so
// the two Unicode ids are left out of the round trip.
TEST(CharsetNames, EveryIdAndTableDisplayNameNamesItself) {
  for (std::string_view id : cs::CHARSET_IDS) {
    EXPECT_EQ(cs::normalize(id), id);
    auto name = cs::display_name(id);
    ASSERT_TRUE(name.has_value()) << id;
    if (id != "unicode" && id != "unicode_nfd") {
      EXPECT_EQ(cs::normalize(*name), id) << *name;
    }
  }
  // The result is one of the constant ids, not a copy of the argument.
  const std::string name = "VISCII";
  // Comparing data() pointers shows that the returned view points into CHARSET_IDS, where index 6
  // is "viscii". The view therefore stays valid after the argument string is gone.
  EXPECT_EQ(cs::normalize(name).data(), cs::CHARSET_IDS[6].data());
}

TEST(CharsetNames, DisplayNames) {
  const std::pair<const char*, const char*> expected[] = {
      {"unicode", "Unicode (NFC)"},
      {"unicode_nfd", "Unicode t\xe1\xbb\x95 h\xe1\xbb\xa3p (NFD)"},
      {"tcvn3", "TCVN3 (ABC)"},
      {"vni_windows", "VNI Windows"},
      {"cp1258", "Windows 1258 codepage"},
      {"viqr", "VIQR"},
      {"viscii", "VISCII"},
      {"vps", "VPS"},
      {"bkhcm1", "BKHCM 1"},
      {"bkhcm2", "BKHCM 2"},
      {"vietware_x", "Vietware X"},
      {"vietware_full", "Vietware Full"},
      {"ncr_decimal", "NCR Decimal"},
      {"ncr_hex", "NCR Hex"},
      {"cstring_hex", "Unicode C string Hex"},
      {"cstring_decimal", "Unicode C string Decimal"},
  };
  // The expected list follows CHARSET_IDS order, so this size check together with the loop fixes
  // both the count (16) and the order of the ids.
  ASSERT_EQ(std::size(expected), cs::CHARSET_IDS.size());
  for (std::size_t i = 0; i < cs::CHARSET_IDS.size(); ++i) {
    EXPECT_EQ(cs::CHARSET_IDS[i], expected[i].first);
    EXPECT_EQ(cs::display_name(expected[i].first), expected[i].second);
  }
  // display_name accepts aliases just as normalize does. An unknown or empty name yields the
  // "unicode" display name rather than an empty optional.
  EXPECT_EQ(cs::display_name("abc"), "TCVN3 (ABC)");
  EXPECT_EQ(cs::display_name("no such charset"), "Unicode (NFC)");
  EXPECT_EQ(cs::display_name(""), "Unicode (NFC)");
  EXPECT_EQ(cs::display_name("NFD"), "Unicode t\xe1\xbb\x95 h\xe1\xbb\xa3p (NFD)");
}

// Names are normalised first, so aliases count and unknown names such as "tcvn3(abc)" become
// "unicode" and give false. cp1258 is false even though its codes are bytes too, which is why the
// data-file test checks it separately.
TEST(CharsetNames, SingleByte) {
  const std::pair<const char*, bool> cases[] = {
      {"cp1258", false},      {"windows-1258", false}, {"vni", true},
      {"VISCII", true},       {"", false},             {"unicode", false},
      {"nfd", false},         {"viqr", false},         {"ncr", false},
      {"ncr_hex", false},     {"cstring_hex", false},  {"cstring_decimal", false},
      {"abc", true},          {"vps", true},           {"bkhcm 1", true},
      {"bkhcm2", true},       {"vietware x", true},    {"Vietware Full", true},
      {"tcvn3(abc)", false},
  };
  for (const auto& [name, single] : cases) EXPECT_EQ(cs::is_single_byte(name), single) << name;
}

// The columns are encode-map entries, decode-map entries and the longest code in code points. 134
// is the number of letters each table covers. ncr_hex lists only 102 of them in both directions. A
// decode map smaller than its encode map means some letters share a code. max_len follows from the
// longest code: "e^." gives viqr 3, "&#7843;" gives 7, "&#x1EA3;" gives 8 and "\x1EA3" gives 6.
TEST(CharsetTables, EntryCounts) {
  struct Row {
    const char* id;
    std::size_t encode, decode, max_len;
  };
  const Row rows[] = {
      {"tcvn3", 134, 74, 1},          {"vni_windows", 134, 134, 2},
      {"cp1258", 134, 134, 2},        {"viqr", 134, 134, 3},
      {"viscii", 134, 134, 1},        {"vps", 134, 120, 1},
      {"bkhcm1", 134, 130, 1},        {"bkhcm2", 134, 134, 2},
      {"vietware_x", 134, 134, 2},    {"vietware_full", 134, 74, 1},
      {"ncr_decimal", 134, 134, 7},   {"ncr_hex", 102, 102, 8},
      {"cstring_hex", 134, 134, 6},   {"cstring_decimal", 134, 134, 6},
  };
  // The two Unicode ids have no table, so 14 of the 16 ids appear here.
  EXPECT_EQ(cs::TABLES().tables.size(), 14u);
  EXPECT_EQ(cs::TABLES().decoders.size(), 14u);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(table(r.id).map.size(), r.encode);
    EXPECT_EQ(decoder(r.id).map.size(), r.decode);
    EXPECT_EQ(decoder(r.id).max_len, r.max_len);
  }
}

// These cases show that a code shared by a capital and its small letter decodes to the small
// letter. A code shared only by capitals, such as U+02DC for the two bkhcm1 capitals, gets no
// decoder entry at all.
TEST(CharsetTables, SharedCodesDecodeAsTheSmallLetter) {
  const auto& tcvn3 = decoder("tcvn3").map;
  ASSERT_TRUE(tcvn3.contains(u32("\xC2\xB8")));  // byte B8
  EXPECT_EQ(tcvn3.at(u32("\xC2\xB8")), U'\u00E1');  // á, never Á

  // VISCII decodes the capitals' own bytes A0 and 02 to the capitals, while the small letters'
  // bytes still decode to the small letters.
  const auto& viscii = decoder("viscii").map;
  EXPECT_EQ(viscii.at(std::u32string(1, 0xA0)), U'\u00D5');  // Õ
  EXPECT_EQ(viscii.at(std::u32string(1, 0x02)), U'\u1EB2');  // Ẳ
  EXPECT_EQ(viscii.at(std::u32string(1, 0xF5)), U'\u00F5');  // õ keeps its byte
  EXPECT_EQ(viscii.at(std::u32string(1, 0xC6)), U'\u1EB3');  // ẳ

  const auto& bkhcm1 = decoder("bkhcm1").map;
  EXPECT_FALSE(bkhcm1.contains(std::u32string(1, 0x02DC)));  // Ặ and Ụ
  EXPECT_FALSE(bkhcm1.contains(std::u32string(1, 0x017D)));  // Ị and Ỵ
  EXPECT_EQ(bkhcm1.at(U"{"), U'\u00DD');
  EXPECT_EQ(bkhcm1.at(U"}"), U'\u0110');

  // à is absent from ncr_hex in both directions, which is part of why that table has only 102
  // entries.
  EXPECT_FALSE(decoder("ncr_hex").map.contains(U"&#xE0;"));
  EXPECT_FALSE(table("ncr_hex").map.contains(U'\u00E0'));
}

// first_chars holds the first code point of every code. For VIQR each code starts with its base
// letter, and D and d appear because of "DD" and "dd".
TEST(CharsetTables, FirstCharacters) {
  const std::unordered_set<char32_t> amp{U'&'}, backslash{U'\\'};
  EXPECT_EQ(decoder("ncr_decimal").first_chars, amp);
  EXPECT_EQ(decoder("ncr_hex").first_chars, amp);
  EXPECT_EQ(decoder("cstring_hex").first_chars, backslash);
  EXPECT_EQ(decoder("cstring_decimal").first_chars, backslash);
  std::unordered_set<char32_t> viqr;
  for (char c : std::string_view("ADEIOUYadeiouy")) viqr.insert(static_cast<char32_t>(c));
  EXPECT_EQ(decoder("viqr").first_chars, viqr);
}

// Facts about each byte charset's codes that the transcription must keep.
TEST(CharsetTables, ByteTableShapes) {
  // This counts entries whose code holds any character above 0xFF, that is, a Windows-1252
  // character standing for a byte from 0x80 to 0x9F. The break makes sure each entry is counted
  // only once.
  auto count_above_ff = [](std::string_view id) {
    std::size_t n = 0;
    for (const auto& [c, code] : table(id).map)
      for (char32_t k : code)
        if (k > 0xFF) {
          ++n;
          break;
        }
    return n;
  };
  EXPECT_EQ(count_above_ff("viscii"), 27u);
  EXPECT_EQ(count_above_ff("vps"), 28u);
  EXPECT_EQ(count_above_ff("bkhcm1"), 28u);
  EXPECT_EQ(count_above_ff("vietware_full"), 8u);
  EXPECT_EQ(count_above_ff("tcvn3"), 0u);

  // bkhcm1 writes several capitals as ASCII punctuation, and gives two capitals the same code
  // U+02DC.
  const auto& bk = table("bkhcm1").map;
  EXPECT_EQ(bk.at(U'\u00DD'), U"{");
  EXPECT_EQ(bk.at(U'\u0110'), U"}");
  EXPECT_EQ(bk.at(U'\u1EA4'), U"~");
  EXPECT_EQ(bk.at(U'\u1EF2'), U"^");
  EXPECT_EQ(bk.at(U'\u1EF6'), U"`");
  EXPECT_EQ(bk.at(U'\u1EF8'), U"|");
  EXPECT_EQ(bk.at(U'\u1EB6'), std::u32string(1, 0x02DC));
  EXPECT_EQ(bk.at(U'\u1EE4'), std::u32string(1, 0x02DC));

  // Tones in cp1258 are always the combining byte, also for À.
  EXPECT_EQ(table("cp1258").map.at(U'\u00C0'), U"A\u00CC");
  EXPECT_EQ(table("viqr").map.at(U'\u1EC7'), U"e^.");
  EXPECT_EQ(table("viqr").map.at(U'\u1EEA'), U"U+`");
  EXPECT_EQ(table("cstring_decimal").map.at(U'\u1EA3'), U"\\u7843");
  EXPECT_EQ(table("cstring_hex").map.at(U'\u1EA3'), U"\\x1EA3");
  EXPECT_EQ(table("ncr_hex").map.at(U'\u0111'), U"&#x111;");
}

// The sample codes of ten letters in every table, written as bytes (a byte
// from 0x80 to 0x9F appears as its Windows-1252 character in the table).
TEST(CharsetTables, SampleCodes) {
  // The ten letters are á, ả, ạ, â, ấ, Ấ, đ, Đ, ư and ự, in this order in every row below.
  const char32_t letters[] = {0x00E1, 0x1EA3, 0x1EA1, 0x00E2, 0x1EA5,
                              0x1EA4, 0x0111, 0x0110, 0x01B0, 0x1EF1};
  struct Row {
    const char* id;
    const char* codes[10];
  };
  const Row bytes_rows[] = {
      {"tcvn3", {"B8", "B6", "B9", "A9", "CA", "CA", "AE", "A7", "AD", "F9"}},
      {"vni_windows", {"61F9", "61FB", "61EF", "61E2", "61E1", "41C1", "F1", "D1", "F6", "F6EF"}},
      {"cp1258", {"61EC", "61D2", "61F2", "E2", "E2EC", "C2EC", "F0", "D0", "FD", "FDF2"}},
      {"viscii", {"E1", "E4", "D5", "E2", "A4", "84", "F0", "D0", "DF", "F1"}},
      {"vps", {"E1", "E4", "E5", "E2", "C3", "83", "C7", "F1", "DC", "BF"}},
      {"bkhcm1", {"BE", "C0", "C2", "DD", "DE", "7E", "BD", "7D", "F5", "FA"}},
      {"bkhcm2", {"61E1", "61E3", "61E5", "EA", "EAEB", "CACB", "E0", "C0", "FB", "FBE5"}},
      {"vietware_x", {"61EF", "61ED", "61FB", "E1", "E1FA", "C1DA", "E2", "C2", "E6", "E6FB"}},
      {"vietware_full", {"C0", "B6", "C1", "A1", "CA", "CA", "A2", "98", "A7", "F8"}},
  };
  // Each pair of hex digits is one byte, turned into its character by byte_char, so "61F9" becomes
  // a two-code-point code.
  for (const Row& r : bytes_rows) {
    for (int i = 0; i < 10; ++i) {
      std::u32string expected;
      const std::string hex = r.codes[i];
      for (std::size_t k = 0; k < hex.size(); k += 2)
        expected.push_back(cs::byte_char(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16))));
      EXPECT_EQ(table(r.id).map.at(letters[i]), expected) << r.id << " letter " << i;
    }
  }
  // The Windows-1252 characters named for three of them.
  EXPECT_EQ(table("viscii").map.at(U'\u1EA4'), U"\u201E");
  EXPECT_EQ(table("vps").map.at(U'\u1EA4'), U"\u0192");
  EXPECT_EQ(table("vietware_full").map.at(U'\u0110'), U"\u02DC");
  const char* viqr[] = {"a'", "a?", "a.", "a^", "a^'", "A^'", "dd", "DD", "u+", "u+."};
  const char* ncr[] = {"&#225;", "&#7843;", "&#7841;", "&#226;", "&#7845;",
                       "&#7844;", "&#273;", "&#272;", "&#432;", "&#7921;"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(table("viqr").map.at(letters[i]), u32(viqr[i]));
    EXPECT_EQ(table("ncr_decimal").map.at(letters[i]), u32(ncr[i]));
  }
}

// The data file is found next to the source tree by cutting __FILE__ at "tests/core/", so this
// test needs __FILE__ to hold that path.
TEST(CharsetTables, EmbeddedTextIsTheDataFile) {
  // This file lives in <source>/tests/core/.
  std::string path = __FILE__;
  path = path.substr(0, path.rfind("tests/core/")) + "data/charsets.json";
  std::ifstream f(path, std::ios::binary);
  ASSERT_TRUE(f) << path;
  const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(cs::builtin_table_text(), file);
  // Pinning the size catches any change to the data file, even one that keeps it valid JSON.
  EXPECT_EQ(file.size(), 23652u);
  // Compact, and no escape other than the doubled backslash.
  const std::string_view text = cs::builtin_table_text();
  // Every backslash must be followed by a second one. The extra ++i skips that second backslash,
  // so "\\\\" counts as one escape and is not checked again.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ASSERT_LT(i + 1, text.size());
      EXPECT_EQ(text[i + 1], '\\') << "at " << i;
      ++i;
    }
  }
  EXPECT_EQ(text.find('\n'), std::string_view::npos);
  EXPECT_EQ(text.substr(0, 20), "{\"_meta\":{\"source\":\"");
}

// The data file's exact form: compact, members in their fixed order, map
// keys in code point order, a byte charset's codes one character per byte,
// and nothing escaped but the backslash.
TEST(CharsetTables, DataFileIsCompactAndOrdered) {
  const std::string_view text = cs::builtin_table_text();
  // ordered_json keeps members in file order. dump with indent -1 writes compact text, and
  // ensure_ascii false leaves non-ASCII characters unescaped, so equality with the input proves
  // there is no white space and no other escape.
  const auto doc = nlohmann::ordered_json::parse(text);
  // Re-writing the parsed text in compact form gives it back byte for byte.
  EXPECT_EQ(doc.dump(-1, ' ', false), text);

  std::vector<std::string> top, meta, ids;
  for (const auto& [key, value] : doc.items()) top.push_back(key);
  for (const auto& [key, value] : doc.at("_meta").items()) meta.push_back(key);
  EXPECT_EQ(top, (std::vector<std::string>{"_meta", "charsets"}));
  EXPECT_EQ(meta, (std::vector<std::string>{"source", "note"}));
  for (const auto& [id, entry] : doc.at("charsets").items()) {
    SCOPED_TRACE(id);
    ids.push_back(id);
    std::vector<std::string> members;
    for (const auto& [key, value] : entry.items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"name", "map"}));
    // Starting from 0 and requiring each key to be greater than the previous one enforces strictly
    // ascending code points, which also rules out duplicate keys.
    char32_t previous = 0;
    for (const auto& [key, value] : entry.at("map").items()) {
      const std::u32string k = u32(key);
      ASSERT_EQ(k.size(), 1u) << key;
      EXPECT_GT(k[0], previous) << key;
      previous = k[0];
      // For byte charsets, and for cp1258, every character of a code must name a byte through
      // char_byte.
      if (cs::is_single_byte(id) || id == "cp1258") {
        for (char32_t c : u32(value.get<std::string>()))
          EXPECT_TRUE(cs::char_byte(c)) << key << " " << static_cast<std::uint32_t>(c);
      }
    }
  }
  // Charsets appear in CHARSET_IDS order, without the two Unicode ids.
  EXPECT_EQ(ids, (std::vector<std::string>{"tcvn3", "vni_windows", "cp1258", "viqr", "viscii", "vps",
                                           "bkhcm1", "bkhcm2", "vietware_x", "vietware_full",
                                           "ncr_decimal", "ncr_hex", "cstring_hex",
                                           "cstring_decimal"}));
}

// byte_char maps bytes 0x00 to 0x7F and 0xA0 to 0xFF to themselves. Bytes 0x80 to 0x9F map to
// their Windows-1252 characters, except the five unassigned ones, which stay as themselves. The
// 256 distinct results show the mapping is one-to-one, and char_byte inverts it.
TEST(CharsetTables, BytesAsCharacters) {
  std::set<char32_t> seen;
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t c = cs::byte_char(static_cast<std::uint8_t>(b));
    EXPECT_EQ(cs::char_byte(c), b);
    seen.insert(c);
    if (b < 0x80 || b >= 0xA0) {
      EXPECT_EQ(c, b);
    }
  }
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(cs::byte_char(0x80), U'\u20AC');
  EXPECT_EQ(cs::byte_char(0x9F), U'\u0178');
  for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(cs::byte_char(static_cast<std::uint8_t>(b)), b);
  // C1 controls that Windows-1252 assigns, and everything above, stand for no byte.
  for (char32_t c : {0x80u, 0x9Fu, 0x100u, 0x4E00u, 0xFFFDu, 0x1F600u})
    EXPECT_FALSE(cs::char_byte(c)) << static_cast<std::uint32_t>(c);
  // Each byte goes through byte_char and is then written as UTF-8: 0x80 becomes U+20AC (E2 82 AC)
  // and 0xA0 becomes U+00A0 (C2 A0).
  EXPECT_EQ(cs::bytes_to_text(std::string_view("\x80\xA0" "a", 3)), "\xE2\x82\xAC\xC2\xA0" "a");
}

// Text that does not parse as JSON, including valid JSON followed by extra text, throws
// InternalFault with the fixed message prefix. Surrounding white space alone is accepted.
TEST(CharsetTables, BrokenTableIsAnInternalFault) {
  for (const char* text : {"", "{", "{\"charsets\":{}} x", "{\"charsets\":{\"viqr\":}}", "nul"}) {
    try {
      cs::build_tables(text);
      ADD_FAILURE() << "no fault for " << text;
    } catch (const zvn_text::InternalFault& e) {
      EXPECT_TRUE(std::string_view(e.what()).starts_with("charsets.json h\xe1\xbb\x8fng: ")) << e.what();
    }
  }
  EXPECT_NO_THROW(cs::build_tables(" {\"charsets\":{}} \t\r\n"));
}

// Well-formed JSON of the wrong shape builds without throwing. A root or "charsets" that is not an
// object yields no tables. A non-text name falls back to the id. A map that is not an object gives
// empty maps and max_len 0.
TEST(CharsetTables, OddShapesDoNotFail) {
  EXPECT_TRUE(cs::build_tables("[]").tables.empty());
  EXPECT_TRUE(cs::build_tables("{}").tables.empty());
  EXPECT_TRUE(cs::build_tables("{\"charsets\":[1]}").tables.empty());

  const cs::Tables t = cs::build_tables(
      R"({"charsets":{"a":{"name":5,"map":[]},"b":{"map":{"":"x","c":7,"dz":"1","e":"2"}},)"
      R"("c":{"name":"C","map":{"A":"k","a":"k","\u00e1":"q","\u00c1":"q","x":"m","y":"m","z":"m"}}}})");
  ASSERT_EQ(t.tables.size(), 3u);
  EXPECT_EQ(t.tables.at("a").name, "a");
  EXPECT_TRUE(t.tables.at("a").map.empty());
  EXPECT_TRUE(t.decoders.at("a").map.empty());
  EXPECT_EQ(t.decoders.at("a").max_len, 0u);

  // "c":7 is dropped because its value is not text, and "dz" is stored under d.
  const auto& b = t.tables.at("b").map;  // empty key and non-text value skipped
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(b.at(U'd'), U"1");  // only the first character of a key counts
  EXPECT_EQ(b.at(U'e'), U"2");

  EXPECT_EQ(t.tables.at("c").name, "C");
  const auto& c = t.decoders.at("c").map;
  EXPECT_EQ(c.at(U"k"), U'a');
  EXPECT_EQ(c.at(U"q"), U'\u00E1');
  // A code shared by more than a capital and its small letter gets no decoder entry.
  EXPECT_FALSE(c.contains(U"m"));  // three letters share it
}

}  // namespace
