#include "ports.h"

namespace zvn_engine::ports {

std::string_view output_mode_name(OutputMode mode) noexcept {
  return mode == OutputMode::Replace ? "replace" : "preedit";
}

std::string_view unicode_form_name(UnicodeForm form) noexcept {
  return form == UnicodeForm::NFD ? "NFD" : "NFC";
}

std::string_view tone_style_name(ToneStyle style) noexcept {
  return style == ToneStyle::Old ? "old" : "new";
}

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
