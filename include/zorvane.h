/* zorvane.h: the C interface of libzorvane, a Vietnamese input-method engine.
 *
 * A host (an input-method framework) creates one session per input context,
 * reports the focused application, the field kind, the text before the caret
 * and each key, and applies the ZvnAction it gets back, directly or through
 * zvn_plan_action. Texts are NUL-terminated UTF-8 (an ill-formed sequence reads
 * as U+FFFD); counts and offsets are UTF-16 code units unless a name says
 * otherwise. A pointer the library returns stays valid until the next call that
 * writes the same slot of that session, or until zvn_session_free; the host
 * never frees it. Every function accepts NULL pointers and answers them with a
 * neutral result. A session is single-threaded; distinct sessions may be used
 * on distinct threads at the same time. */
#ifndef ZORVANE_H
#define ZORVANE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZVN_API __attribute__((visibility("default")))
#else
#define ZVN_API
#endif

/* One input context. Opaque. */
typedef struct ZvnSession ZvnSession;

/* What the host is asked to do after a key or an event. */
enum {
  ZVN_ACTION_PASS = 0,    /* nothing; the key goes on to the application */
  ZVN_ACTION_PREEDIT = 1, /* show text as preedit, caret at cursor_utf16 */
  ZVN_ACTION_REPLACE = 2, /* delete delete_utf16 units before the caret, insert text */
  ZVN_ACTION_COMMIT = 3   /* commit text in place of any preedit */
};

/* 24 bytes. The zero record is the pass action. */
typedef struct ZvnAction {
  uint32_t kind;         /* ZVN_ACTION_* */
  uint32_t delete_utf16; /* replace: UTF-16 units to delete before the caret: those of
                            the text the session put there or read there itself */
  uint32_t cursor_utf16; /* preedit: caret inside text, in UTF-16 units */
  uint8_t pass_key;      /* replace, commit: 1 = deliver the key after the change */
  const char *text;      /* NULL for a pass; else in the session's action slot */
} ZvnAction;

/* How to apply an action against the field's real text. */
enum {
  ZVN_PLAN_PASS = 0,
  ZVN_PLAN_PREEDIT = 1,
  ZVN_PLAN_COMMIT = 2,
  ZVN_PLAN_REPLACE = 3,
  ZVN_PLAN_REJECT = 4
};

/* 32 bytes, written by the planning functions. */
typedef struct ZvnPlan {
  uint32_t kind;         /* ZVN_PLAN_* */
  uint32_t delete_utf16; /* replace: UTF-16 units to delete before the caret */
  uint32_t delete_chars; /* replace: the same deletion in characters */
  uint32_t cursor;       /* preedit: caret in UTF-16 units */
  uint32_t delay_ms;     /* replace: wait this long after deleting */
  uint8_t pass_key;      /* commit, replace: 1 = deliver the key after the change */
  const char *text;      /* NULL when empty; else in the session's plan slot */
} ZvnPlan;

/* The records are shared with hosts built by other compilers: pin their shape. */
#if defined(__cplusplus)
#define ZVN_STATIC_CHECK(name, cond) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ZVN_STATIC_CHECK(name, cond) _Static_assert(cond, #name)
#else
#define ZVN_STATIC_CHECK(name, cond) typedef char zvn_check_##name[(cond) ? 1 : -1]
#endif
ZVN_STATIC_CHECK(action_size, sizeof(ZvnAction) == 24);
ZVN_STATIC_CHECK(action_delete, offsetof(ZvnAction, delete_utf16) == 4);
ZVN_STATIC_CHECK(action_cursor, offsetof(ZvnAction, cursor_utf16) == 8);
ZVN_STATIC_CHECK(action_pass_key, offsetof(ZvnAction, pass_key) == 12);
ZVN_STATIC_CHECK(action_text, offsetof(ZvnAction, text) == 16);
ZVN_STATIC_CHECK(plan_size, sizeof(ZvnPlan) == 32);
ZVN_STATIC_CHECK(plan_delete_utf16, offsetof(ZvnPlan, delete_utf16) == 4);
ZVN_STATIC_CHECK(plan_delete_chars, offsetof(ZvnPlan, delete_chars) == 8);
ZVN_STATIC_CHECK(plan_cursor, offsetof(ZvnPlan, cursor) == 12);
ZVN_STATIC_CHECK(plan_delay, offsetof(ZvnPlan, delay_ms) == 16);
ZVN_STATIC_CHECK(plan_pass_key, offsetof(ZvnPlan, pass_key) == 20);
ZVN_STATIC_CHECK(plan_text, offsetof(ZvnPlan, text) == 24);
#undef ZVN_STATIC_CHECK

/* ---- Session life, events and state -------------------------------------- */

/* Library version "0.1.2"; static text. */
ZVN_API const char *zvn_version(void);
/* New session from configuration JSON (NULL: defaults); mode 1 replace, else preedit. NULL when the JSON does not read. */
ZVN_API ZvnSession *zvn_session_new(const char *config_json, int32_t output_mode);
/* Frees the session and every pointer it handed out; NULL does nothing. */
ZVN_API void zvn_session_free(ZvnSession *session);
/* Drops the word in progress without output, and all the session knew of the text before the caret
   (for Backspace, macros and capitals): call it when the caret moves or the text changes, or a plan
   is rejected, then give the new place's text; a text given before it, or the old place's text given
   again, takes no word back. In preedit mode call zvn_flush first and commit its text, or the word
   in the preedit area is lost. */
ZVN_API void zvn_reset(ZvnSession *session);
/* One key by name ("a", "Backspace", "Left", ...) with three modifier flags; text in the action slot. */
ZVN_API ZvnAction zvn_process_key(ZvnSession *session, const char *key, bool mod1, bool mod2, bool mod3);
/* One key by code point; the zero action for a value that is no Unicode scalar value; text in the action slot. */
ZVN_API ZvnAction zvn_process_char(ZvnSession *session, uint32_t code_point, bool mod1, bool mod2, bool mod3);
/* Ends the word in progress (committing it in preedit mode); text in the action slot. */
ZVN_API ZvnAction zvn_flush(ZvnSession *session);
/* The caret moved: ends the word and forgets what the session knew of the text before the caret;
   no word before the caret is taken back for the rest of the session; text in the action slot. */
ZVN_API ZvnAction zvn_cursor_moved(ZvnSession *session);
/* Another application (id, or NULL for none) has the focus: ends the word; a text before the caret
   given before it, or the old field's text given again, takes no word back; text in the action slot. */
ZVN_API ZvnAction zvn_focus_changed(ZvnSession *session, const char *app_id);
/* The text before the caret (NULL: unknown), or only its current line (what follows the last line
   break), fresh or as it stood before its latest change; while text is selected, the text before the
   selection; copied. Each text is judged once, at the next key, and a word is taken back only from
   one shown to be current: not from one that may show an earlier state, as after a key the
   application handled itself (Enter, Tab, Backspace passed on, Escape, arrows, Home, End, a
   shortcut), which may have changed anything or nothing. A text that contradicts what the session
   knows ends its word, deleting and taking back nothing. */
ZVN_API void zvn_set_surrounding_text(ZvnSession *session, const char *text_before);
/* Turns Vietnamese input on or off for the focused application; text in the action slot. */
ZVN_API ZvnAction zvn_toggle_vietnamese(ZvnSession *session);
/* Kind of the focused field, 0 to 5 (larger counts as 0); text in the action slot. */
ZVN_API ZvnAction zvn_set_field_kind(ZvnSession *session, uint32_t field_kind);
/* Output mode: 1 replace, any other value preedit; text in the action slot. */
ZVN_API ZvnAction zvn_set_output_mode(ZvnSession *session, int32_t output_mode);
/* The word in progress as shown; valid until the next zvn_display_text. */
ZVN_API const char *zvn_display_text(ZvnSession *session);
/* Whether Vietnamese input is on. */
ZVN_API bool zvn_is_enabled(ZvnSession *session);

/* ---- Configuration and profile ------------------------------------------- */

/* The configuration as compact JSON; valid until the next JSON call (this or zvn_app_profile_json). */
ZVN_API const char *zvn_config_json(ZvnSession *session);
/* Patches top-level configuration keys; false when the patch does not apply (nothing changes).
   The word in progress ends, and the action that ends it (in preedit mode, the commit of the word) is
   dropped: zvn_apply_config_json hands it over. */
ZVN_API bool zvn_set_config_json(ZvnSession *session, const char *patch_json);
/* As zvn_set_config_json, and hands over the action of ending the word in progress: writes it to
   *action when not NULL. */
ZVN_API bool zvn_apply_config_json(ZvnSession *session, const char *patch_json, ZvnAction *action);
/* Raised each time the engine stores a toggled mode; re-read zvn_config_json when it changes. */
ZVN_API uint64_t zvn_config_version(ZvnSession *session);
/* The focused application's profile as compact JSON; valid until the next JSON call. */
ZVN_API const char *zvn_app_profile_json(ZvnSession *session);
/* The focused application's delay after a deletion, in milliseconds. */
ZVN_API uint32_t zvn_profile_backspace_delay_ms(ZvnSession *session);
/* The focused application's extra delay per deleted character, in milliseconds. */
ZVN_API uint32_t zvn_profile_delay_per_char_ms(ZvnSession *session);
/* Whether the focused application wants the host to wait after a deletion. */
ZVN_API bool zvn_profile_wait_ack(ZvnSession *session);
/* The focused application's output mode: 0 not set, 1 preedit, 2 replace. */
ZVN_API uint32_t zvn_profile_output_mode(ZvnSession *session);

/* ---- Dictionary ----------------------------------------------------------- */

/* Replaces the English and/or Vietnamese word set (NULL keeps it) of this session only. */
ZVN_API void zvn_load_dictionary(ZvnSession *session, const char *english_words, const char *vietnamese_words);
/* Adds words to this session's Vietnamese (true) or English (false) set. */
ZVN_API void zvn_add_dictionary_words(ZvnSession *session, const char *words, bool vietnamese);

/* ---- Charsets ------------------------------------------------------------- */

/* Lines "id<TAB>name\n" of the 16 charsets; static text. */
ZVN_API const char *zvn_charset_list(void);
/* Text in the named charset to Unicode; valid until the next charset text call. */
ZVN_API const char *zvn_charset_decode(ZvnSession *session, const char *charset, const char *text);
/* Bytes (one character each) in the named charset to Unicode; valid until the next charset text call. */
ZVN_API const char *zvn_charset_decode_bytes(ZvnSession *session, const char *charset, const uint8_t *bytes, size_t length);
/* Unicode text to the named charset, as UTF-8 text; valid until the next charset text call. */
ZVN_API const char *zvn_charset_encode(ZvnSession *session, const char *charset, const char *text);
/* Unicode text to the bytes of a single-byte charset, count in *length (if not NULL); not NUL-terminated; valid until this function next returns bytes. NULL when the charset cannot encode it. */
ZVN_API const uint8_t *zvn_charset_encode_bytes(ZvnSession *session, const char *charset, const char *text, size_t *length);

/* ---- Action planning ------------------------------------------------------ */

/* Plans an action against the field (text, caret, anchor; NULL text: unknown) into *plan; plan text valid until the next plan with a text. false: nothing written. */
ZVN_API bool zvn_plan_action(ZvnSession *session, const ZvnAction *action, uint32_t field_kind,
                             const char *text_before, const char *field_text, uint32_t caret,
                             uint32_t anchor, bool trusted, ZvnPlan *plan);
/* As zvn_plan_action, retrying a rejected replacement as trusted under policy 1 (field text given) or 2; policy above 2: false. */
ZVN_API bool zvn_plan_action_with_fallback(ZvnSession *session, const ZvnAction *action, uint32_t field_kind,
                                           const char *text_before, const char *field_text, uint32_t caret,
                                           uint32_t anchor, bool trusted, uint32_t fallback_policy,
                                           ZvnPlan *plan);

/* ---- Text positions ------------------------------------------------------- */

/* Offsets count in the text as read, each ill-formed byte sequence being one U+FFFD (one character,
   one UTF-16 code unit, three bytes): for an ill-formed text a byte offset is not one in the host's
   own bytes and may lie past them. A host that keeps such bytes counts in them as the library reads
   them. Check for 0xFFFFFFFF before indexing. */

/* Byte offset of character n; 0xFFFFFFFF when text is NULL or n is past the end. */
ZVN_API uint32_t zvn_char_to_byte_offset(const char *text, uint32_t char_count);
/* UTF-16 offset of character n; 0xFFFFFFFF when text is NULL or n is past the end. */
ZVN_API uint32_t zvn_char_to_utf16_offset(const char *text, uint32_t char_count);
/* Byte offset of a UTF-16 offset; 0xFFFFFFFF when text is NULL, past the end or inside a character. */
ZVN_API uint32_t zvn_utf16_to_byte_offset(const char *text, uint32_t utf16_offset);
/* Whether a code point counts as part of a word for planning (letters, digits, "_", Vietnamese letters, combining marks). */
ZVN_API bool zvn_is_word_codepoint(uint32_t code_point);

#ifdef __cplusplus
}
#endif

#endif /* ZORVANE_H */
