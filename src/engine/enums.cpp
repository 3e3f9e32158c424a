/*
 * Converts text to the chosen Unicode normalization form and maps the setting enums to and from
 * their configuration names.
 */
#include "ports.h"
#include "text.h"

namespace zvn_engine::ports {

std::string in_form(UnicodeForm form, std::string_view text) {
  // ASCII text reads the same in NFC and NFD, so it is copied unnormalized.
  if (zvn_text::is_ascii(text)) return std::string(text);
  return form == UnicodeForm::NFD ? zvn_text::nfd(text) : zvn_text::nfc(text);
}

std::string_view output_mode_name(OutputMode mode) noexcept {
  return mode == OutputMode::Replace ? "replace" : "preedit";
}

std::string_view unicode_form_name(UnicodeForm form) noexcept {
  return form == UnicodeForm::NFD ? "NFD" : "NFC";
}

std::string_view tone_style_name(ToneStyle style) noexcept {
  return style == ToneStyle::Old ? "old" : "new";
}

// Matching is exact and case-sensitive; anything else gives nullopt, which the JSON reader reports
// as an unknown variant.
std::optional<OutputMode> output_mode_from_name(std::string_view name) noexcept {
  if (name == "preedit") return OutputMode::Preedit;
  if (name == "replace") return OutputMode::Replace;
  return std::nullopt;
}

std::optional<UnicodeForm> unicode_form_from_name(std::string_view name) noexcept {
  if (name == "NFC") return UnicodeForm::NFC;
  if (name == "NFD") return UnicodeForm::NFD;
  return std::nullopt;
}

std::optional<ToneStyle> tone_style_from_name(std::string_view name) noexcept {
  if (name == "old") return ToneStyle::Old;
  if (name == "new") return ToneStyle::New;
  return std::nullopt;
}

}  // namespace zvn_engine::ports
