/* A minimal host loop: type Telex keys into a text field in replace mode,
   planning each action against the field before applying it. */
#include <stdio.h>
#include <string.h>

#include <zorvane.h>

static char field[256]; /* the application's text; the caret is at its end */

static uint32_t utf16_length(const char *s) {
  uint32_t n = 0;
  for (; *s; ++s)
    if ((*s & 0xC0) != 0x80) n += ((unsigned char)*s >= 0xF0) ? 2 : 1;
  return n;
}

static void on_key(ZvnSession *session, const char *key) {
  ZvnAction action;
  ZvnPlan plan;
  uint32_t caret = utf16_length(field);

  zvn_set_surrounding_text(session, field);
  action = zvn_process_key(session, key, false, false, false);
  if (!zvn_plan_action(session, &action, 0, NULL, field, caret, caret, false, &plan)) return;
  switch (plan.kind) {
    case ZVN_PLAN_PASS: /* the application receives the key itself */
      strcat(field, key);
      break;
    case ZVN_PLAN_REPLACE: { /* delete, wait plan.delay_ms, insert */
      /* An offset may be 0xFFFFFFFF, or lie past the host's bytes when they are
         ill-formed (each ill-formed sequence counts as U+FFFD): check first. */
      uint32_t cut = zvn_utf16_to_byte_offset(field, caret - plan.delete_utf16);
      if (cut == 0xFFFFFFFF || cut > strlen(field)) break;
      field[cut] = '\0';
    }
      /* fall through */
    case ZVN_PLAN_COMMIT:
      if (plan.text) strcat(field, plan.text);
      if (plan.pass_key) strcat(field, key);
      break;
    case ZVN_PLAN_PREEDIT: /* show plan.text as preedit */
      break;
    default: /* reject: never drop the key; the application has it and the session starts over */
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
