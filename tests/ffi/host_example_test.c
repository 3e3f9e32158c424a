/* The README's host loop, host_example.c included whole with its main
   renamed: typing on fields that hold bytes the library reads as U+FFFD, and
   every way an action can be beyond it, where the key must still reach the
   field and the session start over. */
#include <stdio.h>
#include <string.h>

#include "zorvane.h"

/* What the loop's planner answers: the library's plan, or, for the next plan
   only, one the loop cannot follow. */
enum Planner { PLAN_AS_IS, PLAN_REFUSED, PLAN_DELETES_PAST_START, PLAN_DELETES_HALF_A_CHAR };
static enum Planner fault = PLAN_AS_IS;
static int resets = 0;

static bool planner(ZvnSession *session, const ZvnAction *action, uint32_t field_kind, const char *before,
                    const char *text, uint32_t caret, uint32_t anchor, bool trusted, ZvnPlan *plan) {
  const enum Planner now = fault;
  fault = PLAN_AS_IS;
  if (now == PLAN_REFUSED) return false;
  if (!zvn_plan_action(session, action, field_kind, before, text, caret, anchor, trusted, plan)) return false;
  if (plan->kind == ZVN_PLAN_REPLACE && now == PLAN_DELETES_PAST_START) plan->delete_utf16 = caret + 1;
  /* On a field that begins with a character above U+FFFF, this cut falls
     between its two code units. */
  if (plan->kind == ZVN_PLAN_REPLACE && now == PLAN_DELETES_HALF_A_CHAR) plan->delete_utf16 = caret - 1;
  return true;
}

static void reset(ZvnSession *session) {
  ++resets;
  zvn_reset(session);
}

#define zvn_plan_action planner
#define zvn_reset reset
#define main host_example_main
#include "host_example.c"
#undef main
#undef zvn_reset
#undef zvn_plan_action

static int failures = 0;

static void print_bytes(const char *text) {
  for (; *text; ++text)
    fprintf(stderr, (unsigned char)*text < 0x80 ? "%c" : "\\x%02X", (unsigned char)*text);
}

/* Types `keys` with a new session into a field that holds `text`, then
   compares the field with `want` and counts the sessions reset. */
static void check_typing(const char *text, const char *keys, const char *want, int want_resets, int line) {
  ZvnSession *session = zvn_session_new(NULL, 1);
  const char *typed = keys;
  char key[2] = {0, 0};

  strcpy(field, text);
  resets = 0;
  zvn_focus_changed(session, "org.gnome.TextEditor");
  for (; *keys; ++keys) {
    key[0] = *keys;
    on_key(session, key);
  }
  zvn_session_free(session);
  if (strcmp(field, want) != 0 || resets != want_resets) {
    ++failures;
    fprintf(stderr, "line %d: \"", line);
    print_bytes(text);
    fprintf(stderr, "\" + %s gives \"", typed);
    print_bytes(field);
    fprintf(stderr, "\" with %d resets, want \"", resets);
    print_bytes(want);
    fprintf(stderr, "\" with %d\n", want_resets);
  }
}

int main(void) {
  /* What the field holds before the word: nothing, bytes the library reads
     as U+FFFD (each right before the word, and followed by a space), and a
     character above U+FFFF. */
  static const char *const prefixes[] = {
      "",
      "\xE1\xBA",         /* a three-byte sequence cut short */
      "\xE1\xBA ",
      "\x80",             /* a lone continuation byte */
      "\x80 ",
      "\xC0\xAF",         /* an overlong "/" */
      "\xC0\xAF ",
      "\xE0\x80\xAF",     /* the same in three bytes */
      "\xF0\x9F\x98",     /* a four-byte sequence cut short */
      "\xF0\x9F\x98 ",
      "\xED\xA0\x80",     /* a surrogate */
      "\xF4\x90\x80\x80", /* past U+10FFFF */
      "\xF0\x9F\x98\x80", /* a well-formed character above U+FFFF */
  };
  /* What follows it, the keys typed and what they must give there: words
     typed whole, a tone added to a word the field holds, and a mark and then
     a tone. */
  static const char *const words[][3] = {
      {"", "chaof", "ch\xC3\xA0o"},
      {"", "Tieesng Vieejt ", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t "},
      {"", "dduwowngf", "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng"},
      {"chao", "f", "ch\xC3\xA0o"},
      {"\xC4\x91" "ang", "f", "\xC4\x91\xC3\xA0ng"},
      {"vie", "es", "vi\xE1\xBA\xBF"},
  };
  /* Bytes for random fields: lead bytes, continuation bytes of each range
     that decides a sequence, bytes that are never well-formed, and ASCII. */
  static const unsigned char bytes[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBA, 0xBF, 0xC0, 0xC1, 0xC3, 0xDF,
                                        0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF, 'a', ' '};
  uint64_t seed = 1;
  size_t p, w, i;
  char text[64], want[96];

  for (p = 0; p < sizeof prefixes / sizeof *prefixes; ++p)
    for (w = 0; w < sizeof words / sizeof *words; ++w) {
      sprintf(text, "%s%s", prefixes[p], words[w][0]);
      sprintf(want, "%s%s", prefixes[p], words[w][2]);
      check_typing(text, words[w][1], want, 0, __LINE__);
    }

  /* Random fields of up to 12 bytes, then a word after a space. */
  for (i = 0; i < 3000; ++i) {
    size_t length, at;
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    length = 1 + (seed >> 33) % 12;
    for (at = 0; at < length; ++at) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      text[at] = (char)bytes[(seed >> 33) % sizeof bytes];
    }
    text[at] = '\0';
    sprintf(want, "%s ch\xC3\xA0o", text);
    strcat(text, " chao");
    check_typing(text, "f", want, 0, __LINE__);
  }

  /* The loop cannot follow the action of the first key: that key reaches the
     field as typed, the session starts over, and the next key types on. */
  fault = PLAN_REFUSED;
  check_typing("chao", "fs", "chaofs", 1, __LINE__);
  fault = PLAN_REFUSED;
  check_typing("\xE1\xBA vie", "es", "\xE1\xBA viees", 1, __LINE__);
  fault = PLAN_DELETES_PAST_START;
  check_typing("chao", "fs", "chaofs", 1, __LINE__);
  fault = PLAN_DELETES_PAST_START;
  check_typing("\xE1\xBA vie", "es", "\xE1\xBA viees", 1, __LINE__);
  fault = PLAN_DELETES_HALF_A_CHAR;
  check_typing("\xF0\x9F\x98\x80" "chao", "fs", "\xF0\x9F\x98\x80" "chaofs", 1, __LINE__);

  if (failures) fprintf(stderr, "%d failed\n", failures);
  return failures ? 1 : 0;
}
