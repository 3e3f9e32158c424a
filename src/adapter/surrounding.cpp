#include "surrounding.h"

#include <cstddef>

#include "text.h"

namespace zvn_adapter::surrounding {

namespace {

// Walks stay in size_t and are narrowed only at the end, so that a count
// past the 32-bit range is reported absent instead of wrapping.
std::optional<std::uint32_t> narrow(std::size_t value) noexcept {
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Byte position at which the text's UTF-16 count reaches `offset`; absent
// past the end, or when the offset falls between the two halves of a
// surrogate pair.
std::optional<std::size_t> utf16_boundary(std::string_view text, std::size_t offset) noexcept {
  std::size_t units = 0, pos = 0;
  while (units < offset && pos < text.size())
    units += zvn_text::utf16_length(zvn_text::next_char(text, pos));
  if (units != offset) return std::nullopt;
  return pos;
}

// Byte position at which character n starts (the text's size when n is its
// character count); absent when the text has fewer characters.
std::optional<std::size_t> char_boundary(std::string_view text, std::uint32_t n,
                                         std::size_t* utf16_units = nullptr) noexcept {
  std::size_t pos = 0, units = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (pos == text.size()) return std::nullopt;
    units += zvn_text::utf16_length(zvn_text::next_char(text, pos));
  }
  if (utf16_units) *utf16_units = units;
  return pos;
}

}  // namespace

std::optional<std::string_view> char_suffix(std::string_view text, std::uint32_t n) noexcept {
  const std::size_t count = zvn_text::char_count(text);
  if (count < n) return std::nullopt;
  return text.substr(zvn_text::byte_offset_of_char(text, count - n));
}

std::optional<std::string_view> utf16_prefix(std::string_view text, std::uint32_t n) noexcept {
  const auto end = utf16_boundary(text, n);
  if (!end) return std::nullopt;
  return text.substr(0, *end);
}

std::optional<std::string_view> utf16_suffix(std::string_view text, std::uint32_t n) noexcept {
  if (n == 0) return text.substr(text.size());
  const std::size_t length = zvn_text::utf16_length(text);
  if (n > length) return std::nullopt;
  const auto start = utf16_boundary(text, length - n);
  if (!start) return std::nullopt;
  return text.substr(*start);
}

std::optional<char32_t> next_codepoint(std::string_view text, std::uint32_t utf16_offset) noexcept {
  auto pos = utf16_boundary(text, utf16_offset);
  if (!pos || *pos >= text.size()) return std::nullopt;
  return zvn_text::next_char(text, *pos);
}

bool is_word_codepoint(char32_t c) noexcept {
  if (c < 0x80)
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return (c >= 0x00C0 && c <= 0x024F) || (c >= 0x0300 && c <= 0x036F) ||
         (c >= 0x1E00 && c <= 0x1EFF);
}

std::optional<std::uint32_t> char_to_byte_offset(std::string_view text, std::uint32_t n) noexcept {
  const auto pos = char_boundary(text, n);
  if (!pos) return std::nullopt;
  return narrow(*pos);
}

std::optional<std::uint32_t> char_to_utf16_offset(std::string_view text, std::uint32_t n) noexcept {
  std::size_t units = 0;
  if (!char_boundary(text, n, &units)) return std::nullopt;
  return narrow(units);
}

std::optional<std::uint32_t> utf16_to_byte_offset(std::string_view text,
                                                  std::uint32_t utf16_offset) noexcept {
  const auto pos = utf16_boundary(text, utf16_offset);
  if (!pos) return std::nullopt;
  return narrow(*pos);
}

std::optional<VerifiedDeletion> check_replace(std::string_view before, std::uint32_t n,
                                              const SurroundingSnapshot& field) noexcept {
  if (n == 0 || field.cursor != field.anchor) return std::nullopt;
  const auto caret = utf16_boundary(field.text, field.cursor);
  if (!caret) return std::nullopt;
  const std::string_view up_to_caret = field.text.substr(0, *caret);
  const auto deleted = utf16_suffix(before.empty() ? up_to_caret : before, n);
  if (!deleted || deleted->empty() || !up_to_caret.ends_with(*deleted)) return std::nullopt;
  // A word character right after the caret: the caret sits inside a word,
  // and deleting before it would split that word.
  if (std::size_t pos = *caret;
      pos < field.text.size() && is_word_codepoint(zvn_text::next_char(field.text, pos)))
    return std::nullopt;
  // n code units hold at most n characters, so the count fits.
  return VerifiedDeletion{n, static_cast<std::uint32_t>(zvn_text::char_count(*deleted))};
}

}  // namespace zvn_adapter::surrounding
