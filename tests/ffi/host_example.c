/* A minimal host loop: type Telex keys into a text field in replace mode,
   planning each action against the field before applying it. */
#include <stdio.h>
#include <string.h>

#include <zorvane.h>

static char field[256]; /* the application's text; the caret is at its end */

/* Bytes of the character at s as the library reads text: a UTF-8 sequence, or
   the longest start of one (an ill-formed sequence), which reads as one U+FFFD. */
static size_t char_size(const unsigned char *s) {
  size_t n = 1, more = *s < 0xC2 ? 0 : *s < 0xE0 ? 1 : *s < 0xF0 ? 2 : *s < 0xF5 ? 3 : 0;
  /* the second byte's range rules out overlong forms, surrogates and values past U+10FFFF */
  unsigned lo = *s == 0xE0 ? 0xA0 : *s == 0xF0 ? 0x90 : 0x80;
  unsigned hi = *s == 0xED ? 0x9F : *s == 0xF4 ? 0x8F : 0xBF;
  for (; n <= more && s[n] >= lo && s[n] <= hi; ++n) lo = 0x80, hi = 0xBF;
  return n;
}

/* The byte of text at which `units` UTF-16 code units end, counted as the
   library reads it, or the end of text; *reached: the code units counted. */
static size_t byte_at(const char *text, uint32_t units, uint32_t *reached) {
  const unsigned char *s = (const unsigned char *)text;
  size_t at = 0, n;
  for (*reached = 0; *reached < units && s[at]; at += n) {
    n = char_size(s + at);
    *reached += n == 4 ? 2 : 1; /* only a whole four-byte sequence lies above U+FFFF */
  }
  return at;
}

static void on_key(ZvnSession *session, const char *key) {
  ZvnAction action;
  ZvnPlan plan;
  uint32_t caret, start;
  size_t cut = 0;

  byte_at(field, UINT32_MAX, &caret);
  zvn_set_surrounding_text(session, field);
  action = zvn_process_key(session, key, false, false, false);
  if (!zvn_plan_action(session, &action, 0, NULL, field, caret, caret, false, &plan))
    plan.kind = ZVN_PLAN_REJECT; /* no plan: the action cannot be followed */
  if (plan.kind == ZVN_PLAN_REPLACE) { /* the deletion must start at a character of the field */
    cut = byte_at(field, caret - plan.delete_utf16, &start);
    if (plan.delete_utf16 > caret || start != caret - plan.delete_utf16) plan.kind = ZVN_PLAN_REJECT;
  }
  switch (plan.kind) {
    case ZVN_PLAN_PASS: /* the application receives the key itself */
      strcat(field, key);
      break;
    case ZVN_PLAN_REPLACE: /* delete, wait plan.delay_ms, insert */
      field[cut] = '\0';
      /* fall through */
    case ZVN_PLAN_COMMIT:
      if (plan.text) strcat(field, plan.text);
      if (plan.pass_key) strcat(field, key);
      break;
    case ZVN_PLAN_PREEDIT: /* show plan.text as preedit */
      break;
    default: /* rejected or not followed: never drop the key; the application
                has it and the session starts over */
      strcat(field, key);
      zvn_reset(session);
      break;
  }
}

int main(void) {
  const char *keys = "Tieesng Vieejt ";
  ZvnSession *session = zvn_session_new(NULL, 1 /* replace */);
  char key[2] = {0, 0};

  if (!session) return 1;
  zvn_focus_changed(session, "org.gnome.TextEditor");
  for (; *keys; ++keys) {
    key[0] = *keys;
    on_key(session, key);
  }
  zvn_session_free(session);
  printf("%s\n", field);
  return strcmp(field, "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t ") == 0 ? 0 : 1;
}
