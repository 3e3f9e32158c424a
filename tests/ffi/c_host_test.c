/* A plain C99 host: includes only zorvane.h, drives sessions end to end and
   applies every action to its own copy of the field. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zorvane.h"

/* Shared by every test; main prints both counts, and its exit status depends only on failures. */
static int failures = 0;
static int checks = 0;

/* The do/while(0) wrapper makes CHECK one statement that works after an unbraced if; every
   evaluation is counted whether it passes or not. */
#define CHECK(cond)                                                   \
  do {                                                                \
    ++checks;                                                         \
    if (!(cond)) {                                                    \
      ++failures;                                                     \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
    }                                                                 \
  } while (0)

/* got is evaluated once into g_; a NULL result counts as a failure and is printed as "(null)". */
#define CHECK_TEXT(got, want)                                                      \
  do {                                                                             \
    const char *g_ = (got);                                                        \
    ++checks;                                                                      \
    if (g_ == NULL || strcmp(g_, (want)) != 0) {                                   \
      ++failures;                                                                  \
      fprintf(stderr, "%s:%d: got \"%s\", want \"%s\"\n", __FILE__, __LINE__,      \
              g_ ? g_ : "(null)", (want));                                         \
    }                                                                              \
  } while (0)

/* The host's field: UTF-8 text with the caret at its end. */
typedef struct Field {
  char text[256];
} Field;

/* Counts UTF-16 units by skipping UTF-8 continuation bytes (10xxxxxx) and counting two for a lead
   byte of 0xF0 or more, which starts a four-byte sequence outside the BMP. For example, a
   four-byte sequence followed by "a" gives 3. */
static uint32_t utf16_length(const char *text) {
  uint32_t units = 0;
  const unsigned char *p;
  for (p = (const unsigned char *)text; *p; ++p)
    if ((*p & 0xC0) != 0x80) units += *p >= 0xF0 ? 2 : 1;
  return units;
}

/* A NULL text, as for events that have no key, appends nothing; the bound leaves one byte for the
   terminator. */
static void append(Field *field, const char *text) {
  if (text) strncat(field->text, text, sizeof field->text - strlen(field->text) - 1);
}

/* Plans the action against the field and applies it; `key` is the key that
   caused it (NULL for an event). */
static void apply(ZvnSession *session, Field *field, ZvnAction action, const char *key) {
  const uint32_t caret = utf16_length(field->text);
  ZvnPlan plan;
  CHECK(zvn_plan_action(session, &action, 0, NULL, field->text, caret, caret, false, &plan));
  switch (plan.kind) {
    case ZVN_PLAN_PASS:
      append(field, key);
      break;
    case ZVN_PLAN_PREEDIT:
      break;
    case ZVN_PLAN_REPLACE:
      /* The plan counts deletions in UTF-16 units before the caret. Converting the caret minus
         that count to a byte offset and ending the string there removes them, and the case then
         falls into COMMIT to append the new text. */
      field->text[zvn_utf16_to_byte_offset(field->text, caret - plan.delete_utf16)] = '\0';
      /* fall through */
    case ZVN_PLAN_COMMIT:
      append(field, plan.text);
      /* pass_key asks the host to insert the key itself after the committed text. */
      if (plan.pass_key) append(field, key);
      break;
    default:
      CHECK(plan.kind != ZVN_PLAN_REJECT);
  }
}

static void type_keys(ZvnSession *session, Field *field, const char *keys) {
  for (; *keys; ++keys) {
    char name[2];
    name[0] = *keys;
    name[1] = '\0';
    /* The surrounding text is refreshed before every key, so the session sees the field as the
       previous action left it. */
    zvn_set_surrounding_text(session, field->text);
    apply(session, field, zvn_process_key(session, name, false, false, false), name);
  }
}

/* Runs once per mode from main. The field starts with "Xin " and the focus event comes first;
   flush then commits the word still in progress, so the last word reaches the field. */
static void test_typing(int32_t mode) {
  ZvnSession *session = zvn_session_new(NULL, mode);
  Field field = {"Xin "};
  CHECK(session != NULL);
  apply(session, &field, zvn_focus_changed(session, "org.gnome.TextEditor"), NULL);
  type_keys(session, &field, "chaof Tieesng Vieejt");
  apply(session, &field, zvn_flush(session), NULL);
  CHECK_TEXT(field.text, "Xin ch\xC3\xA0o Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t");
  CHECK(zvn_is_enabled(session));
  zvn_session_free(session);
}

static void test_configuration(void) {
  ZvnSession *session = zvn_session_new("{\"input_method\":\"vni\"}", 0);
  ZvnAction action;
  Field field = {""};
  CHECK(session != NULL);
  type_keys(session, &field, "Vie65t");
  CHECK_TEXT(zvn_display_text(session), "Vi\xE1\xBB\x87t");
  /* Switching the method while "Vie65t" is composed returns a commit action, which the host must
     apply for the word to reach the field. */
  CHECK(zvn_apply_config_json(session, "{\"input_method\":\"telex\"}", &action));
  CHECK(action.kind == ZVN_ACTION_COMMIT);
  apply(session, &field, action, NULL);
  CHECK_TEXT(field.text, "Vi\xE1\xBB\x87t");
  CHECK(strstr(zvn_config_json(session), "\"input_method\":\"telex\"") != NULL);
  /* A JSON array is rejected, and a malformed document makes session creation return NULL. */
  CHECK(!zvn_set_config_json(session, "[1]"));
  CHECK(zvn_config_version(session) == 0);
  CHECK(zvn_session_new("{", 0) == NULL);
  zvn_session_free(session);
}

static void test_charsets(void) {
  ZvnSession *session = zvn_session_new(NULL, 0);
  size_t length = 0;
  /* The charset name is matched regardless of case, as encoding with "tcvn3" and decoding with
     "TCVN3" show. */
  const uint8_t *bytes = zvn_charset_encode_bytes(session, "tcvn3", "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng", &length);
  uint8_t copy[16];
  CHECK(bytes != NULL && length == 5);
  memcpy(copy, bytes, length);
  CHECK_TEXT(zvn_charset_decode_bytes(session, "TCVN3", copy, length), "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng");
  CHECK(strncmp(zvn_charset_list(), "unicode\tUnicode (NFC)\n", 22) == 0);
  zvn_session_free(session);
}

static void test_null_and_bad_input(void) {
  ZvnSession *session = zvn_session_new(NULL, 1);
  ZvnAction action = zvn_process_key(NULL, "a", false, false, false);
  ZvnPlan plan;
  CHECK(action.kind == 0 && action.text == NULL);
  /* 0xD800 is a lone surrogate, not a Unicode scalar value, so it yields the same empty action as
     a NULL session. */
  action = zvn_process_char(session, 0xD800, false, false, false);
  CHECK(action.kind == 0 && action.text == NULL);
  action.kind = 9;
  CHECK(!zvn_plan_action(session, &action, 0, NULL, NULL, 0, 0, false, &plan));
  CHECK(zvn_char_to_byte_offset(NULL, 0) == 0xFFFFFFFFu);
  /* One character in, after a four-byte sequence, lies two UTF-16 units in. */
  CHECK(zvn_char_to_utf16_offset("\xF0\x9F\x98\x80" "a", 1) == 2);
  CHECK(!zvn_is_word_codepoint(0x110000));
  CHECK(zvn_display_text(NULL) == NULL);
  zvn_session_free(NULL);
  zvn_session_free(session);
}

int main(void) {
  test_typing(0);
  test_typing(1);
  test_configuration();
  test_charsets();
  test_null_and_bad_input();
  CHECK_TEXT(zvn_version(), "0.1.2");
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
