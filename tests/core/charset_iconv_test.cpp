// Cross-check of the byte tables against the C library's converters, where
// both describe the same code page. Skipped when the converter is missing.
#include "charset.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text.h"

namespace cs = zvn_core::charset;

namespace {

// Converts with iconv(3); absent when the conversion fails or is unknown.
std::optional<std::string> iconv_convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 8 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  if (r != static_cast<std::size_t>(-1)) r = iconv(cd, nullptr, nullptr, &dst, &dst_left);  // flush
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

bool have(const char* code) {
  iconv_t cd = iconv_open("UTF-8", code);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

std::vector<char32_t> letters() {
  std::vector<char32_t> out;
  for (char32_t c : std::u32string_view(U"ÀÁÂÃÈÉÊÌÍÒÓÔÕÙÚÝàáâãèéêìíòóôõùúýĂăĐđĨĩŨũƠơƯư")) out.push_back(c);
  for (char32_t c = 0x1EA0; c <= 0x1EF9; ++c) out.push_back(c);
  return out;
}

// Every one of the 256 bytes reads as the reference converter reads it: the
// 127 letters at their table codes, the seven capitals at their own
// positions, and every other byte as itself.
TEST(CharsetIconv, VisciiDecodesEveryByteAlike) {
  if (!have("VISCII")) GTEST_SKIP() << "no VISCII converter";
  for (unsigned b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    auto reference = iconv_convert("UTF-8", "VISCII", byte);
    ASSERT_TRUE(reference) << b;
    EXPECT_EQ(cs::decode_bytes(byte, "viscii"), *reference) << "byte " << b;
  }
}

// Encoding differs only for the seven capitals the table writes with their
// small letter's byte.
TEST(CharsetIconv, VisciiEncodesLettersAlike) {
  if (!have("VISCII")) GTEST_SKIP() << "no VISCII converter";
  std::u32string differ;
  for (char32_t c : letters()) {
    const std::string letter = zvn_text::encode_utf8(c);
    auto ours = cs::encode_bytes(letter, "viscii");
    auto reference = iconv_convert("VISCII", "UTF-8", letter);
    ASSERT_TRUE(ours && reference);
    if (*ours != *reference) differ.push_back(c);
  }
  EXPECT_EQ(zvn_text::encode_utf8(differ), "ÕẪẲẴỴỶỸ");
}

// The reference reads every cp1258 code back as its letter; it writes the
// sixteen letters Windows-1258 has precomposed as one byte, where the table
// always uses the combining tone byte.
TEST(CharsetIconv, Cp1258CodesReadBackAsTheLetters) {
  if (!have("CP1258")) GTEST_SKIP() << "no CP1258 converter";
  std::u32string precomposed;
  for (char32_t c : letters()) {
    const std::string letter = zvn_text::encode_utf8(c);
    // The cp1258 code is text of byte values: write it out as bytes.
    std::string bytes;
    for (char32_t k : zvn_text::decode_utf8(cs::encode(letter, "cp1258"))) {
      auto b = cs::char_byte(k);
      ASSERT_TRUE(b);
      bytes.push_back(static_cast<char>(*b));
    }
    auto back = iconv_convert("UTF-8", "CP1258", bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(zvn_text::nfc(*back), letter);
    EXPECT_EQ(cs::decode_bytes(bytes, "cp1258"), letter);
    auto reference = iconv_convert("CP1258", "UTF-8", letter);
    ASSERT_TRUE(reference);
    if (*reference != bytes) precomposed.push_back(c);
  }
  EXPECT_EQ(zvn_text::encode_utf8(precomposed), "ÀÁÈÉÍÓÙÚàáèéíóùú");
}

// TCVN3 keeps the small letters and the seven capitals with a vowel mark or
// stroke where the reference's TCVN 5712 code page has them; the 60 other
// capitals share their small letter's byte instead.
TEST(CharsetIconv, Tcvn3AgreesOnItsOwnLetters) {
  if (!have("TCVN5712-1")) GTEST_SKIP() << "no TCVN5712-1 converter";
  std::size_t same = 0;
  for (char32_t c : letters()) {
    const std::string letter = zvn_text::encode_utf8(c);
    auto ours = cs::encode_bytes(letter, "tcvn3");
    auto reference = iconv_convert("TCVN5712-1", "UTF-8", letter);
    ASSERT_TRUE(ours && reference);
    if (*ours == *reference) {
      ++same;
    } else {
      EXPECT_TRUE(zvn_text::is_uppercase(c));
      EXPECT_EQ(cs::decode_bytes(*ours, "tcvn3"), zvn_text::encode_utf8(zvn_text::lower_one(c)));
    }
  }
  EXPECT_EQ(same, 74u);
}

}  // namespace
