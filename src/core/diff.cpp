#include "diff.h"

#include "text.h"

namespace zvn_core {

WordDiff diff(std::string_view old_text, std::string_view new_text) {
  std::size_t po = 0;
  std::size_t pn = 0;
  // Walk both texts while their characters agree; pn ends at the byte where
  // the new text starts to differ.
  while (po < old_text.size() && pn < new_text.size()) {
    std::size_t qo = po;
    std::size_t qn = pn;
    zvn_text::next_char(old_text, qo);
    zvn_text::next_char(new_text, qn);
    // Equal encodings: for well-formed text this is equality of the scalar
    // values, and two different ill-formed bytes never count as equal.
    if (old_text.substr(po, qo - po) != new_text.substr(pn, qn - pn)) break;
    po = qo;
    pn = qn;
  }
  return WordDiff{std::string(new_text.substr(pn)), zvn_text::char_count(old_text.substr(po))};
}

}  // namespace zvn_core
