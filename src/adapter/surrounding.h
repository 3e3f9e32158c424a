// zvn_adapter::surrounding: position arithmetic on the host's texts. Inside
// the engine a position counts characters; hosts count UTF-16 code units
// (carets and anchors) or UTF-8 bytes (C strings). These functions cut a
// text at a number of characters or code units, find the character after a
// caret, tell word code points from others, convert offsets between the
// three units, and check a deletion against the field the host sees. They
// are pure: nothing is allocated and no state is kept. Texts are UTF-8; an
// ill-formed subsequence counts as the one U+FFFD it decodes to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zvn_adapter::surrounding {

// The last n characters of the text; absent when it has fewer.
std::optional<std::string_view> char_suffix(std::string_view text, std::uint32_t n) noexcept;
// The leading part exactly n UTF-16 code units long; absent when n is past
// the end or falls inside a character above U+FFFF.
std::optional<std::string_view> utf16_prefix(std::string_view text, std::uint32_t n) noexcept;
// The trailing part exactly n UTF-16 code units long; empty for n = 0;
// absent when n is past the start or the cut falls inside a character.
std::optional<std::string_view> utf16_suffix(std::string_view text, std::uint32_t n) noexcept;
// The character that starts at a UTF-16 offset; none at or past the end,
// or inside a character.
std::optional<char32_t> next_codepoint(std::string_view text, std::uint32_t utf16_offset) noexcept;
// Word code points: ASCII letters and digits, "_", U+00C0-U+024F,
// U+0300-U+036F and U+1E00-U+1EFF.
bool is_word_codepoint(char32_t c) noexcept;

// Byte offset where character n (from 0) starts; the byte length for n equal
// to the character count; absent past it.
std::optional<std::uint32_t> char_to_byte_offset(std::string_view text, std::uint32_t n) noexcept;
// UTF-16 length of the first n characters; absent past the end.
std::optional<std::uint32_t> char_to_utf16_offset(std::string_view text, std::uint32_t n) noexcept;
// Byte offset of the character at a UTF-16 offset; absent past the end or
// inside a character.
std::optional<std::uint32_t> utf16_to_byte_offset(std::string_view text, std::uint32_t utf16_offset) noexcept;

// The field as the host sees it: its text, the caret and the other end of
// the selection (equal to the caret when nothing is selected), in UTF-16
// code units.
struct SurroundingSnapshot {
  std::string_view text;
  std::uint32_t cursor = 0;
  std::uint32_t anchor = 0;
};

// A deletion found safe against the field: its size in UTF-16 code units
// and in characters.
struct VerifiedDeletion {
  std::uint32_t utf16 = 0;
  std::uint32_t chars = 0;
  friend bool operator==(const VerifiedDeletion&, const VerifiedDeletion&) = default;
};

// Whether deleting n UTF-16 code units before the caret removes the end of
// `before` (or, when `before` is empty, whether the field holds n code units
// before the caret), with nothing selected and no word character right
// after the caret.
std::optional<VerifiedDeletion> check_replace(std::string_view before, std::uint32_t n,
                                              const SurroundingSnapshot& field) noexcept;

}  // namespace zvn_adapter::surrounding
