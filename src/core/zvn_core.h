// zvn_core: the Vietnamese text core above the syllable model. It owns the
// key tables of the four input methods (rules), the keystroke composer with
// its result and reverse mapping (transform), the difference between two
// texts of a word (diff), the conversion between Unicode and the legacy
// Vietnamese encodings and notations (charset), and the folding of a text to
// its letters without diacritics (remove_diacritics).
#pragma once

#include "charset.h"
#include "diff.h"
#include "remove_diacritics.h"
#include "rules.h"
#include "transform.h"
