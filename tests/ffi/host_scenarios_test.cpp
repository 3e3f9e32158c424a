// Editing scenarios as a host drives them: a document with a caret, the
// keys and events of the user, the application and the host, each action
// applied to the document, and the document expected at the end. Rows come
// in pairs where they can: a text the engine must leave alone, and beside
// it the edit the engine is meant to make.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document.h"
#include "host.h"

using namespace zvn_host;

namespace {

// Steps: "<Name>" is one key by name, "<^Name>" the same with a modifier
// (a shortcut); "<#HEX>" is one key by code point;
// "<@reset>", "<@cursor>", "<@toggle>", "<@flush>", "<@kind=N>" are host
// calls; "<@give>" gives the text before the caret as it stands, once;
// "<@late>" has the host give the next text as it stood a key earlier;
// "<@click=TEXT>" puts the caret right after the first TEXT in the
// document, "<@move=TEXT>" too, but a late host still gives the old text;
// "<@select=TEXT>" selects the first TEXT (a double click), and
// "<@before-selection>" has the host give the text before a selection;
// "<@focus=TEXT>" moves the focus to a field holding TEXT; "<@app=TEXT>"
// is the application replacing its whole text (caret at '|', else at the
// end); "<@feed=none>" and "<@feed=late>" change how the host gives its
// text from the next key on, "<@late-two-in-three>" has it give the text a
// key late before two keys in three and nothing before the first of each three;
// "<@give=TEXT>" gives TEXT once; "<@feed=change-late>" has the host give
// the text as it stood before its latest change; "<@enter=nothing>",
// "<@enter=indent>" and "<@enter=send>" make Enter do what a one-line
// field, an indenting editor or a chat does with it; "<@takes=grapheme>"
// and "<@takes=spaces>" make Backspace and the arrows take a letter with its
// marks or an emoji sequence at once, and Backspace a run of spaces too. Any other step is typed
// key by key. The document expected of a chat starts with the messages
// sent, each followed by "»".
struct Scenario {
  const char* name;
  std::int32_t mode;  // 1 replace, 0 preedit
  const char* config;
  const char* document;  // caret at '|', else at the end
  Feed feed;
  std::vector<std::string> steps;
  const char* expected;  // caret at '|' unless at the end
};

constexpr std::int32_t REP = 1;
constexpr std::int32_t PRE = 0;
constexpr Feed NONE = Feed::None;
constexpr Feed FRESH = Feed::Fresh;
constexpr Feed LATE = Feed::Late;
constexpr Feed ONCE = Feed::Once;
constexpr Feed LINE = Feed::Line;
constexpr Feed CHANGE = Feed::ChangeLate;

const char* const CAM_ON = R"({"macros":{"cam on":"cảm ơn"}})";
const char* const OFF_MACROS = R"({"macros":{"vn":"Việt Nam","app":"Ứng dụng"},"macro_in_off_mode":true})";
const char* const KO_BIET_NFD = R"({"macros":{"ko biết":"không biết"},"unicode_form":"NFD"})";
const char* const KO_BIET = R"({"macros":{"ko biết":"không biết"}})";
const char* const BTW = R"({"macros":{"btw":"by the way"}})";

// Typed, then Left until the caret stands right after "Viet", then the
// circumflex and the tone it lacks.
const std::vector<std::string> BACK_TO_VIET = {"Tieng Viet rat hay", "<Left>", "<Left>", "<Left>", "<Left>", "<Left>",
                                               "<Left>", "<Left>", "<Left>", "ej"};

const Scenario SCENARIOS[] = {
    // A key outside the key table that ends a word may change the text: the
    // word it ends is not brought back. Between words such a key keeps it.
    {"other_key_ending_a_word_forgets_the_word_before", REP, nullptr, "", NONE,
     {"a.k", "<Insert>", "<Backspace>", "s"}, "a.s"},
    {"other_key_ending_a_word_forgets_the_word_before_preedit", PRE, nullptr, "", NONE,
     {"a.k", "<Insert>", "<Backspace>", "s"}, "a.s"},
    {"other_key_between_words_keeps_the_word_before", REP, nullptr, "", NONE,
     {"vieetj ", "<F5>", "<Backspace>", "s"}, "viết"},
    {"backspace_after_a_space_brings_the_word_back", REP, nullptr, "", NONE, {"vieetj ", "<Backspace>", "s"}, "viết"},
    {"backspace_after_a_space_brings_the_word_back_preedit", PRE, nullptr, "", NONE,
     {"vieetj ", "<Backspace>", "s"}, "viết"},

    // A word taken back from the document replaces the word a separator
    // ended: Backspace does not bring that one back.
    {"taking_a_word_back_forgets_the_word_before", REP, nullptr, "", FRESH,
     {"xa dư", "<F5>", "a", "<Backspace>", "<Backspace>", "<Backspace>", "<Backspace>", "d"}, "xad"},
    {"the_word_before_the_caret_is_taken_back", REP, nullptr, "xin chao", FRESH, {"s"}, "xin cháo"},
    {"the_word_before_the_caret_is_taken_back_preedit", PRE, nullptr, "xin chao", FRESH, {"s"}, "xin cháo"},

    // A word taken back keeps its text wherever the word is shown as typed.
    {"taken_back_word_left_as_typed", REP, nullptr, "Hà Nội", FRESH, {"ok "}, "Hà Nộiok "},
    {"taken_back_word_left_as_typed_preedit", PRE, nullptr, "Hà Nội", FRESH, {"ok "}, "Hà Nộiok "},
    {"taken_back_word_with_a_doubled_key_shortened", REP, nullptr, "Hà Nội", FRESH, {"oo", "<Backspace>", " "},
     "Hà Nộio "},
    {"taken_back_word_given_back_at_the_word_end", REP, nullptr, "", FRESH,
     {"vieetj", "<Left>", "<Right>", "k "}, "việtk "},
    {"taken_back_word_escaped", REP, nullptr, "Chào Việt", FRESH, {"s", "<Escape>"}, "Chào Việts"},
    {"taken_back_word_in_capitals", REP, R"({"smart_caps":true})", "xin HÀN", FRESH, {"g "}, "xin HÀNg "},
    {"taken_back_word_gets_a_tone", REP, nullptr, "Chào Việt", FRESH, {"s "}, "Chào Viết "},
    {"typed_word_escaped", REP, nullptr, "", NONE, {"vieetj", "<Escape>"}, "vieetj"},

    // A word brought back after its separator keeps what it was: a word of
    // the document shows the document's text and the keys typed after it;
    // a word typed in this session is composed again and Escape gives its keys.
    {"restored_document_word_left_as_typed", REP, nullptr, "Hà Nội", FRESH, {"ok ", "<Backspace>", "x"},
     "Hà Nộiokx"},
    {"restored_document_word_left_as_typed_preedit", PRE, nullptr, "Hà Nội", FRESH, {"ok ", "<Backspace>", "x"},
     "Hà Nộiokx"},
    {"restored_document_word_escaped", REP, nullptr, "Chào Việt", FRESH, {"t ", "<Backspace>", "<Escape>"},
     "Chào Việtt"},
    {"restored_document_word_ended_again", REP, nullptr, "đẹp", FRESH, {"r ", "<Backspace>", " "}, "đẹpr "},
    {"restored_document_word_vni", REP, R"({"input_method":"vni"})", "Hà Nội", FRESH, {"ok ", "<Backspace>", "x"},
     "Hà Nộiokx"},
    {"restored_document_word_viqr", REP, R"({"input_method":"viqr"})", "Chào Việt", FRESH,
     {"t ", "<Backspace>", "<Escape>"}, "Chào Việtt"},
    {"restored_document_word_in_capitals", REP, R"({"smart_caps":true})", "xin HÀN", FRESH,
     {"g ", "<Backspace>", "x"}, "xin HÀNgx"},
    {"restored_document_word_gets_a_tone", REP, nullptr, "Chào Viêt", FRESH, {"j ", "<Backspace>", "s"},
     "Chào Viết"},
    {"restored_typed_word_escaped", REP, nullptr, "", NONE, {"vieetj ", "<Backspace>", "<Escape>"}, "vieetj"},
    {"restored_typed_word_escaped_preedit", PRE, nullptr, "", NONE, {"vieetj ", "<Backspace>", "<Escape>"},
     "vieetj"},

    // Backspace on a word of the document shown as typed takes only its
    // last character: the document's part is never recomposed.
    {"document_word_as_typed_shortened", REP, nullptr, "Hà Nội", FRESH, {"ooo", "<Backspace>"}, "Hà Nộioo"},
    {"document_word_as_typed_shortened_preedit", PRE, nullptr, "Hà Nội", FRESH, {"ooo", "<Backspace>"},
     "Hà Nộioo"},
    {"document_word_in_capitals_shortened", REP, R"({"smart_caps":true})", "NỘI", FRESH, {"i", "<Backspace>"},
     "NỘI"},
    {"document_word_as_typed_shortened_vni", REP, R"({"input_method":"vni"})", "Chào", FRESH,
     {"rrr", "<Backspace>", "<Backspace>"}, "Chàor"},
    {"document_word_shortened_back_to_itself_takes_a_tone", REP, nullptr, "Hà Noi", FRESH,
     {"k", "<Backspace>", "j"}, "Hà Nọi"},
    {"path_word_with_a_doubled_key_shortened", REP, nullptr, "", NONE, {"cd src/aaa", "<Backspace>"}, "cd src/aa"},
    // Keys rebuilt for a word of the document that is not Vietnamese may
    // compose into other letters once a key is added: it stays as it was.
    {"document_word_keeps_its_letters", REP, nullptr, "NOIWhaddw", FRESH, {"w"}, "NOIWhaddww"},
    {"document_word_keeps_its_letters_preedit", PRE, nullptr, "xin Awowcjcaofjd", FRESH, {"d"}, "xin Awowcjcaofjdd"},

    // A text before the caret given one key late still shows the word the
    // separator (or line break) that the session let through has ended.
    {"late_text_after_a_separator", REP, nullptr, "Nhà có con cho", LATE, {" sua"}, "Nhà có con cho sua"},
    {"fresh_text_after_a_separator", REP, nullptr, "Nhà có con cho", FRESH, {" sua"}, "Nhà có con cho sua"},
    {"late_text_after_a_line_break", REP, nullptr, "", LATE, {"cho", "<Enter>", "sang "}, "cho\nsang "},
    // A text given one key late cannot show a separator or line break the
    // session let through (in any mode, across flushes), nor a word it
    // emptied itself: no word is taken back from it until the text is the
    // host's again.
    {"late_text_after_a_toggle", REP, nullptr, "", LATE, {"<@toggle>", "cho ", "<@toggle>", "s"}, "cho s"},
    {"late_text_after_a_flush", REP, nullptr, "", LATE, {"cho ", "<@flush>", "s"}, "cho s"},
    {"late_text_after_a_line_break_and_a_flush", REP, nullptr, "", LATE, {"cho", "<Enter>", "<@flush>", "s"},
     "cho\ns"},
    {"late_text_after_a_line_break_and_a_flush_preedit", PRE, nullptr, "cho", LATE, {"<Enter>", "<@flush>", "s"},
     "cho\ns"},
    {"late_text_after_a_field_kind_change", REP, nullptr, "", LATE, {"<@kind=2>", "cho ", "<@kind=0>", "s"},
     "cho s"},
    {"late_text_after_a_word_emptied_by_backspace", REP, nullptr, "xin ", LATE, {"a", "<Backspace>", "s"},
     "xin s"},
    {"late_text_after_letters_and_a_flush", REP, nullptr, "", LATE, {"cam", "<@flush>", "s"}, "cams"},
    {"late_text_ending_like_the_whole_text", REP, nullptr, "", LATE, {"rr", "<Backspace>", "<@flush>", "r"}, "rr"},
    {"late_text_ending_like_the_last_key_let_through", REP, nullptr, "on", LATE,
     {"<@kind=2>", "NO", "<F5>", "O", "<@kind=0>", "I"}, "onNOOI"},
    {"fresh_text_after_a_toggle", REP, nullptr, "", FRESH, {"<@toggle>", "cho", "<@toggle>", "s"}, "chó"},
    {"fresh_text_after_a_flush", REP, nullptr, "", FRESH, {"cham", "<@flush>", "f"}, "chàm"},
    // A key the application handles itself changes the text unseen: a text
    // that still shows what stood before it, or an older one, is late; one
    // that shows its effect is the host's own again.
    {"late_text_after_a_backspace_the_application_handles", REP, nullptr, "xin chao", LATE,
     {"<Backspace>", "s"}, "xin chas"},
    {"late_text_after_tab", REP, nullptr, "Người", LATE, {"<Tab>", "s"}, "Người\ts"},
    {"late_text_after_up", REP, nullptr, "", LATE, {"a", "<Up>", "r"}, "r|a"},
    // Where the session changed nothing yet, a text may end where a
    // selection starts: Left goes to a place nothing is known of.
    {"late_text_after_left", REP, nullptr, "xin chao", LATE, {"<Left>", "s"}, "xin chas|o"},
    {"late_text_after_left_preedit", PRE, nullptr, "xin chao", LATE, {"<Left>", "s"}, "xin chas|o"},
    {"text_given_once_after_a_backspace_the_application_handles", REP, nullptr, "xin chao", ONCE,
     {"<Backspace>", "s"}, "xin chas"},
    {"text_given_once_older_than_the_sessions_own", REP, nullptr, "xin", ONCE, {" ba", "<Left>", "s"}, "xin bs|a"},
    {"text_given_once_after_a_flush", REP, nullptr, "xin", ONCE, {" ba", "<@flush>", "s"}, "xin bas"},
    {"fresh_text_after_a_backspace_the_application_handles", REP, nullptr, "xin chao", FRESH,
     {"<Backspace>", "s"}, "xin chá"},
    // A Backspace the application handles over a space that stands alone
    // deletes it: the text as it stood before the space is current again.
    {"fresh_text_after_a_separator_taken_back_with_backspace", REP, nullptr, "xin", FRESH,
     {" ", "<Backspace>", "s"}, "xín"},
    {"fresh_text_after_a_separator_taken_back_with_backspace_then_two_keys", REP, nullptr, "xin", FRESH,
     {" ", "<Backspace>", " ba", "<@flush>", "s"}, "xin bá"},
    {"fresh_text_after_home_and_end", REP, nullptr, "xin chao", FRESH, {"<Home>", "ok ", "<End>", "s"},
     "ok xin cháo"},
    {"fresh_text_after_home", REP, nullptr, "chao\nxin", FRESH, {"<Home>", "<@click=chao>", "<@give>", "s"},
     "cháo|\nxin"},
    {"late_text_after_home_and_end", REP, nullptr, "xin chao", LATE, {"<Home>", "ok ", "<End>", "s"},
     "ok xin chaos"},
    // Two keys the application handles, the host a key late: the text after
    // the first says nothing of the second. Here Right reaches into a word.
    {"late_text_after_a_backspace_and_right", REP, nullptr, "xin chao ", LATE, {"<Backspace>", "<Right>", "s"},
     "xin chaos"},
    {"late_text_after_a_backspace_and_right_into_a_word", REP, nullptr, "xin chao |abc", LATE,
     {"<Backspace>", "<Right>", "s"}, "xin chaoas|bc"},
    // Right at the end changes nothing: a fresh text after it reads like a
    // text a key late, and no word is taken back from it.
    {"fresh_text_after_a_backspace_and_right_at_the_end", REP, nullptr, "xin chao ", FRESH,
     {"<Backspace>", "<Right>", "s"}, "xin chaos"},
    {"fresh_text_after_a_backspace_and_left", REP, nullptr, "xin chao ", FRESH, {"<Backspace>", "<Left>", "s"},
     "xin chá|o"},
    // A late text may be older than what the session put for the key the
    // application then handled (a shortcut that commits the word).
    {"late_text_after_a_shortcut_that_commits_the_word_preedit", PRE, nullptr, "A1", LATE,
     {"fk", "<^c>", "o", "<Control>", " ", "<Backspace>", "<Backspace>", "v"}, "A1fkv"},
    // A late text cannot show that a new line came: the line it shows is as
    // empty as the new one.
    {"late_text_after_a_line_break_and_backspace_preedit", PRE, nullptr, "|Tổng", LATE,
     {"ok", "<#A>", "<Backspace>", "b", "<Right>", "i"}, "okbTi|ổng"},
    // Keys that cannot change the text before the caret keep what the
    // session knows.
    {"late_text_after_delete", REP, nullptr, "xin chao|x", LATE, {"<Delete>", "s"}, "xin cháo"},
    {"late_text_after_a_function_key", REP, nullptr, "xin chao", LATE, {"<F5>", "<Shift>", "s"}, "xin cháo"},

    // A host that gives only the current line: after a line break, the line
    // it gives is what the session knows follows it.
    {"current_line_after_a_flush", REP, nullptr, "", LINE, {"xin", "<Enter>", "chao", "<@flush>", "s"},
     "xin\ncháo"},
    {"current_line_after_a_field_kind_change", REP, nullptr, "", LINE, {"<#A>", "i", "<@kind=0>", "r"}, "\nỉ"},
    {"current_line_after_a_flush_preedit", PRE, nullptr, "", LINE, {"xin", "<#A>", "chao", "<@flush>", "s"},
     "xin\ncháo"},
    {"whole_text_after_a_line_break_and_a_flush", REP, nullptr, "", FRESH,
     {"xin", "<Enter>", "chao", "<@flush>", "s"}, "xin\ncháo"},
    {"current_line_after_left", REP, nullptr, "ab\nxin chao", LINE, {"<Left>", "s"}, "ab\nxin chá|o"},

    // A word kept as typed after a character of a path loses only its last
    // character to Backspace; a word the spelling check gave back is
    // composed again when its shorter keys make Vietnamese.
    {"path_word_shortened", REP, nullptr, "", NONE, {"cd src/users", "<Backspace>"}, "cd src/user"},
    {"path_word_shortened_preedit", PRE, nullptr, "", NONE, {"cd src/users", "<Backspace>"}, "cd src/user"},
    {"address_word_shortened", REP, nullptr, "", NONE, {"www.tests", "<Backspace>"}, "www.test"},
    {"path_word_brought_back_and_shortened", REP, nullptr, "", NONE,
     {"cd src/users ", "<Backspace>", "<Backspace>"}, "cd src/user"},
    {"path_typed_as_typed", REP, nullptr, "", NONE, {"cd src/users "}, "cd src/users "},
    {"misspelt_word_composed_again", REP, nullptr, "", NONE, {"toansp", "<Backspace>"}, "toán"},
    {"misspelt_path_word_shortened", REP, nullptr, "", NONE, {"src/toansp", "<Backspace>"}, "src/toans"},

    // zvn_reset after a click: the words typed before it and the word the
    // last space ended no longer stand before the caret.
    {"reset_after_a_click_forgets_the_history", REP, CAM_ON, "Hôm nay trời đẹp. ", NONE,
     {"cam ", "<@click=trời >", "<@reset>", "on "}, "Hôm nay trời on |đẹp. cam "},
    {"cursor_move_after_a_click_forgets_the_history", REP, CAM_ON, "Hôm nay trời đẹp. ", NONE,
     {"cam ", "<@click=trời >", "<@cursor>", "on "}, "Hôm nay trời on |đẹp. cam "},
    {"reset_after_a_click_forgets_the_word_before", REP, nullptr, "Hôm nay ", NONE,
     {"vieetj ", "<@click=Hôm >", "<@reset>", "<Backspace>", "s"}, "Hôms|nay việt "},
    {"macro_over_two_words", REP, CAM_ON, "", NONE, {"cam on "}, "cảm ơn "},
    // zvn_reset forgets the text before the caret the host gave before it.
    {"reset_forgets_the_text_before_the_caret", REP, nullptr, "xin chao", NONE,
     {"<@give>", "<@click=xin >", "<@reset>", "s"}, "xin s|chao"},
    {"text_given_after_a_reset_is_used", REP, nullptr, "xin chao ban", NONE,
     {"<@give>", "<@click=xin >", "<@reset>", "<@click=chao>", "<@give>", "s"}, "xin cháo| ban"},
    {"reset_forgets_a_sentence_end", REP, R"({"auto_capitalize":true})", "", NONE, {"chao. ", "<@reset>", "ban "},
     "chao. ban "},
    {"sentence_end_capitalises_the_next_word", REP, R"({"auto_capitalize":true})", "", NONE, {"chao. ", "ban "},
     "chao. Ban "},

    // Escape reaches the application, which may change its text.
    {"escape_then_the_application_changes_the_text", REP, nullptr, "", NONE,
     {"vieetj ", "<Escape>", "<@app=Tổng >", "<Backspace>", "s"}, "Tổngs"},
    {"escape_ending_a_word_then_a_macro_over_two_words", REP, CAM_ON, "", NONE,
     {"cam ", "ab", "<Escape>", "on "}, "cam abon "},
    {"escape_then_the_application_changes_the_text_fresh", REP, nullptr, "", FRESH,
     {"vieetj ", "<Escape>", "<@app=Tổng >", "<Backspace>", "s"}, "Tống"},

    // Macros typed while Vietnamese is off.
    {"off_macro_after_a_path_character", REP, OFF_MACROS, "", NONE, {"<@toggle>", "xem abc.vn "}, "xem abc.vn "},
    {"off_macro_after_an_address", REP, OFF_MACROS, "", NONE, {"<@toggle>", "mail me@vn "}, "mail me@vn "},
    {"off_macro_run_kept_across_shift", REP, OFF_MACROS, "", NONE,
     {"<@toggle>", "<Shift>", "W", "hats", "<Shift>", "A", "pp "}, "WhatsApp "},
    {"off_macro_expands", REP, OFF_MACROS, "", NONE, {"<@toggle>", "xem vn "}, "xem Việt Nam "},
    {"off_macro_after_shift", REP, OFF_MACROS, "", NONE, {"<@toggle>", "<Shift>", "A", "pp "}, "Ứng dụng "},
    {"off_macro_ended_by_backspace", REP, OFF_MACROS, "", NONE, {"<@toggle>", "vn", "<Backspace>"}, "Việt Nam"},

    // Backspace right after an expansion puts back what the user saw.
    {"macro_undo_puts_back_the_word_as_shown", REP, R"({"macros":{"đt":"điện thoại"}})", "Số ", FRESH,
     {"ddt ", "<Backspace>"}, "Số đt "},
    {"macro_undo_puts_back_the_word_as_shown_nfd", REP, R"({"macros":{"đt":"điện thoại"},"unicode_form":"NFD"})",
     "Số ", FRESH, {"ddt ", "<Backspace>"}, "Số đt "},
    {"macro_undo_puts_back_the_keys_that_matched", REP, R"({"macros":{"vieetj":"Việt Nam"}})", "", FRESH,
     {"vieetj ", "<Backspace>"}, "vieetj "},
    // A word taken back is matched on what the document showed and the keys
    // typed after it, never on keys rebuilt for it.
    {"macro_not_matched_on_rebuilt_keys", REP, R"({"macros":{"vieetj":"Việt Nam"}})", "Viêt", FRESH, {"j "},
     "Việt "},
    {"macro_matched_on_the_document_and_typed_keys", REP, R"({"macros":{"viêtj":"Việt Nam"}})", "Viêt", FRESH,
     {"j ", "<Backspace>"}, "Viêtj "},
    // The undo of a macro after a line-break character, with the whole text
    // or the current line; none after Enter.
    {"macro_undo_after_a_line_break_character", REP, BTW, "", FRESH, {"btw", "<#A>", "<Backspace>"}, "btw\n"},
    {"macro_undo_after_a_line_break_character_current_line", REP, BTW, "", LINE, {"btw", "<#A>", "<Backspace>"},
     "btw\n"},
    {"no_macro_undo_after_enter", REP, BTW, "", FRESH, {"btw", "<Enter>", "<Backspace>"}, "by the way"},
    {"no_macro_undo_after_enter_current_line", REP, BTW, "", LINE, {"btw", "<Enter>", "<Backspace>"}, "by the way"},
    {"macro_expands", REP, R"({"macros":{"đt":"điện thoại"}})", "Số ", FRESH, {"ddt "}, "Số điện thoại "},

    // A macro over two words deletes what the document holds of them.
    {"macro_over_two_words_in_nfd", REP, KO_BIET_NFD, "Tôi ", NONE, {"ko bieets "}, "Tôi không biết "},
    {"macro_over_two_words_in_nfc", REP, KO_BIET, "Tôi ", NONE, {"ko bieets "}, "Tôi không biết "},
    {"macro_over_two_words_after_a_character_above_u_ffff", REP, R"({"macros":{"\ud83d\ude00 ok":"great"}})",
     "Tôi ", NONE, {"<#1F600>", " ok "}, "Tôi great "},
    {"off_macro_after_a_character_above_u_ffff_late", REP, OFF_MACROS, "\U0001F600", LATE, {"<@toggle>", "vn "},
     "\U0001F600Việt Nam "},
    {"macro_over_two_words_undone", REP, KO_BIET, "", FRESH, {"Ko bieest ", "<Backspace>"}, "Ko biết "},
    {"macro_over_two_words_undone_as_typed", REP, CAM_ON, "", FRESH, {"Cam on ", "<Backspace>"}, "Cam on "},
    {"macro_over_two_words_undone_in_nfd", REP, KO_BIET_NFD, "", FRESH, {"Ko bieets ", "<Backspace>"},
     "Ko bie\u0302\u0301t "},
    // The undo of a macro matched on a document word puts it back as the document had it.
    {"macro_undo_of_a_document_word_in_nfd", REP, R"({"macros":{"viêtj":"Việt Nam"},"unicode_form":"NFD"})",
     "Vie\u0302t", FRESH, {"j ", "<Backspace>"}, "Vie\u0302tj "},

    // A focus change: the host gives the new field's text, or, a key late,
    // still the old field's, from which nothing is taken back.
    {"focus_change_fresh_text", REP, nullptr, "Hôm nay", FRESH, {"<@give>", "<@focus=xin chao>", "s"}, "xin cháo"},
    {"focus_change_late_text_of_the_old_field", REP, nullptr, "Hôm nay", LATE,
     {"<@give>", "<@focus=xin chào các bạn>", "f"}, "xin chào các bạnf"},
    {"focus_change_late_text_of_the_old_field_preedit", PRE, nullptr, "Hôm nay", LATE,
     {"<@give>", "<@focus=xin chào các bạn>", "f"}, "xin chào các bạnf"},
    // A click reported with zvn_reset: the new place's text, or, a key late,
    // the old place's.
    {"click_reported_fresh_text", REP, nullptr, "xin chao ban", FRESH, {"<@click=chao>", "<@reset>", "s"},
     "xin cháo| ban"},
    {"click_reported_late_text_of_the_old_place", REP, nullptr, "trời đẹp xin", LATE,
     {"<@give>", "<@move=trời>", "<@reset>", "f"}, "trờif| đẹp xin"},
    // A click the host does not report: the text contradicts what the session
    // knew, and the word it typed ends where it stands; nothing is taken back
    // at that key, but from a text that shows two of its changes.
    {"click_not_reported", REP, nullptr, "xin chao ", FRESH, {"vieet", "<@click=chao>", "j"}, "xin chaoj| viêt"},
    {"click_not_reported_then_typing", REP, nullptr, "xin chao ", FRESH,
     {"vieet", "<@click=chao>", " ba", "<@flush>", "s"}, "xin chao bá| viêt"},
    {"click_not_reported_preedit", PRE, nullptr, "xin chao ", FRESH, {"vieet", "<@click=chao>", "j"}, "xin chaoviệt| "},
    // Typing over a selected word, the host giving the text up to the caret
    // (selection included) or before the selection.
    {"word_typed_over_a_selection", REP, nullptr, "Nhà có con", FRESH, {"<@select=có>", "<@reset>", "tooi"},
     "Nhà tôi| con"},
    {"word_typed_over_a_selection_given_before_it", REP, nullptr, "Nhà có con", FRESH,
     {"<@before-selection>", "<@select=có>", "<@reset>", "tooi"}, "Nhà tôi| con"},
    {"word_typed_over_a_selection_given_before_it_preedit", PRE, nullptr, "Nhà có con", FRESH,
     {"<@before-selection>", "<@select=có>", "<@reset>", "tooi"}, "Nhà tôi| con"},
    {"tone_typed_over_a_selection", REP, nullptr, "Nhà có con", FRESH, {"<@select=có>", "<@reset>", "f"},
     "Nhà f| con"},
    // A host late only sometimes: a text from before a key the application
    // handled takes nothing back; after Left over what the session typed, the
    // word there is taken back all the same.
    {"late_once_after_left", REP, nullptr, "", FRESH, {"xin chao", "<Left>", "<@late>", "s"}, "xin chá|o"},
    {"late_once_after_a_key_that_seems_to_change_nothing", REP, nullptr, "", FRESH,
     {"e", "<@flush>", "<@give>", "<PageUp>", "<@late>", "s"}, "s|e"},
    {"late_once_after_a_key_that_seems_to_change_nothing_preedit", PRE, nullptr, "", FRESH,
     {"e", "<@flush>", "<@give>", "<PageUp>", "<@late>", "s"}, "s|e"},
    // Ctrl+Backspace deletes the expansion's last word: no undo after it.
    {"macro_undo_after_ctrl_backspace", REP, BTW, "Xin chào bạn, ", FRESH, {"btw ", "<^Backspace>", "<Backspace>"},
     "Xin chào bạn, by the"},
    {"macro_undo_after_ctrl_backspace_late", REP, BTW, "Xin chào bạn, ", LATE,
     {"btw ", "<^Backspace>", "<Backspace>"}, "Xin chào bạn, by the"},
    // A current line that looks like the expansion's last one: the undo also
    // needs what the session knows stands before it.
    {"no_macro_undo_after_the_caret_left_the_line_current_line", REP, BTW, "", LINE,
     {"btw", "<#A>", "<Up>", "<Down>", "<Backspace>"}, "by the way"},
    {"no_macro_undo_after_the_caret_left_the_line", REP, BTW, "", FRESH,
     {"btw", "<#A>", "<Up>", "<Down>", "<Backspace>"}, "by the way"},

    // A host whose text comes a key late, from the first key or before some
    // keys only: each text fits the state when the previous key came, and
    // typing comes out as with no text at all.
    {"late_from_the_first_key", REP, nullptr, "X ", NONE, {"M", "<@feed=late>", "aaux dongf "}, "X Mẫu dòng "},
    {"late_from_the_first_key_preedit", PRE, nullptr, "X ", NONE, {"M", "<@feed=late>", "aaux dongf "},
     "X Mẫu dòng "},
    {"late_before_two_keys_in_three", REP, nullptr, "X ", NONE,
     {"<@late-two-in-three>", "xin chaof tieengs Vieetj "}, "X xin chào tiếng Việt "},
    {"late_before_two_keys_in_three_preedit", PRE, nullptr, "X ", NONE,
     {"<@late-two-in-three>", "xin chaof tieengs Vieetj "}, "X xin chào tiếng Việt "},
    {"first_text_after_the_word_began", REP, nullptr, "X ", NONE, {"chao", "<@give=X cha>", "f"}, "X chào"},
    // However many caret events or focus changes come in a row, a text a key
    // late at the next key is the old place's: nothing is taken back from it.
    {"old_place_after_eight_resets", REP, nullptr, "Hello world, ", LATE,
     {"dang", "<@move=Hello>", "<@reset>", "<@reset>", "<@reset>", "<@reset>", "<@reset>", "<@reset>", "<@reset>",
      "<@reset>", "d"},
     "Hellod| world, dang"},
    {"old_field_after_nine_focus_changes", REP, nullptr, "", LATE,
     {"dang", "<@focus=khac >", "<@focus=dang>", "<@focus=khac >", "<@focus=dang>", "<@focus=khac >", "<@focus=dang>",
      "<@focus=khac >", "<@focus=dang>", "<@focus=khac >", "d"},
     "khac d"},
    // A text older than the previous key's state is a move nobody reported:
    // the word ends as it stands.
    {"text_two_keys_old", REP, nullptr, "", FRESH, {"xin boo", "<@click=xin b>", "o"}, "xin bo|ô"},
    // A long expansion after a long text is undone.
    {"long_macro_undone_after_a_long_text", REP,
     R"({"macros":{"ctyy":"Công ty Trách nhiệm hữu hạn Một thành viên Phát triển Phần mềm, số 12 đường Trần Hưng Đạo, Hà Nội"}})",
     "", FRESH,
     {"xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao ",
      "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao ",
      "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao ",
      "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao ",
      "xin chao xin chao xin chao xin ", "ctyy ", "<Backspace>"},
     "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao "
     "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao "
     "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao "
     "xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao xin chao "
     "xin chao xin chao xin chao xin ctyy "},

    // Whatever the application does with Enter, and a host a key late or one
    // change late (Shift and shortcuts changing nothing in between), typing
    // comes out as with no host text.
    {"one_line_field_late", REP, nullptr, "", LATE, {"<@enter=nothing>", "abc", "<Enter>", " ban sang"},
     "abc ban sang"},
    {"one_line_field_late_with_tones", REP, nullptr, "", LATE,
     {"<@enter=nothing>", "xin", "<Enter>", " chaof cacs banj"}, "xin chào các bạn"},
    {"indenting_editor_late", REP, nullptr, "", LATE, {"<@enter=indent>", "xin", "<Enter>", "chaof cacs banj "},
     "xin\n  chào các bạn "},
    {"change_late_shift_before_capitals", REP, nullptr, "", CHANGE,
     {"xin chaof ", "<Shift>", "Vieejt ", "<Shift>", "Nam "}, "xin chào Việt Nam "},
    {"change_late_shift_in_a_word_end", REP, nullptr, "", CHANGE, {"ban ", "<Shift>", "Anh", "<Shift>", " ddi "},
     "ban Anh đi "},
    {"change_late_shortcut_that_changes_nothing", REP, nullptr, "", CHANGE, {"xin chaof ", "<^s>", "cacs banj "},
     "xin chào các bạn "},
    {"change_late_end_at_the_end", REP, nullptr, "", CHANGE, {"xin chaof ", "<End>", "cacs banj "},
     "xin chào các bạn "},
    {"change_late_copy_in_a_word", REP, nullptr, "", CHANGE, {"xin chao", "<^c>", "f"}, "xin chaof"},
    {"change_late_chat", REP, nullptr, "", CHANGE, {"<@enter=send>", "xem duyeetj", "<Enter>", "<Shift>", "Dduwngf lo "},
     "xem duyệt»Đừng lo "},
    {"change_late_chat_preedit", PRE, nullptr, "", CHANGE,
     {"<@enter=send>", "xem duyeetj", "<Enter>", "<Shift>", "Dduwngf lo "}, "xem duyệt»Đừng lo "},
    // After a reported click, Shift changes nothing: the new place's fresh
    // text still lets the word be taken back, and a host one change late
    // still gives the old place's, from which nothing is.
    {"click_reported_then_shift_fresh_text", REP, nullptr, "xin chao ban", FRESH,
     {"<@click=chao>", "<@reset>", "<Shift>", "s"}, "xin cháo| ban"},
    {"click_reported_then_shift_change_late", REP, nullptr, "Hello world, ", CHANGE,
     {"dang", "<@move=Hello>", "<@reset>", "<Shift>", "d"}, "Hellod| world, dang"},
    // Two clicks reported in a row: a host one change late may give the text
    // before the caret between them, which the session never saw.
    {"text_between_two_reported_clicks", REP, nullptr, "Hà Nội đẹp", NONE,
     {"<@give>", "<@click=Hà Nội>", "<@reset>", "<@click=Hà>", "<@reset>", "<@give=Hà Nội>", "f"}, "Hàf| Nội đẹp"},
    // A text that fits no reading deletes nothing.
    {"text_fitting_no_reading", REP, nullptr, "", NONE,
     {"<@give=anh Đường>", "<@focus=anh Đường>", "<@give=anh Đường>", "1", "<@give=anh Đường>", "<@flush>",
      "<@click=anh>", "<@give=anh>", " ", "<@give=anh>", "s"},
     "anh s| Đường1"},

    // Backspace right after Enter brings no word back, and no word is taken
    // back from a text that may be late.
    {"backspace_after_enter_in_a_one_line_field", REP, nullptr, "", LATE,
     {"<@enter=nothing>", "xin vieetj", "<Enter>", "<Backspace>", "s"}, "xin việs"},
    {"backspace_after_enter_in_a_one_line_field_tone", REP, nullptr, "", LATE,
     {"<@enter=nothing>", "xin chaof", "<Enter>", "<Backspace>", "f"}, "xin chàf"},
    {"two_backspaces_after_enter_in_a_one_line_field", REP, nullptr, "", LATE,
     {"<@enter=nothing>", "ddi hocj", "<Enter>", "<Backspace>", "<Backspace>", "j"}, "đi hj"},
    {"backspace_after_enter_in_a_one_line_field_change_late", REP, nullptr, "", CHANGE,
     {"<@enter=nothing>", "xin vieetj", "<Enter>", "<Backspace>", "s"}, "xin việs"},
    {"backspace_after_a_space_brings_the_word_back_late", REP, nullptr, "", LATE, {"vieetj ", "<Backspace>", "s"},
     "viết"},
    {"backspace_after_a_space_brings_the_word_back_fresh", REP, nullptr, "", FRESH, {"vieetj ", "<Backspace>", "s"},
     "viết"},
    {"backspace_after_a_space_brings_the_word_back_change_late", REP, nullptr, "", CHANGE,
     {"vieetj ", "<Backspace>", "s"}, "viết"},

    // An arrow, Home, End or a page key moves the caret over the text: the
    // first text at the new place takes the word before the caret back, to
    // add the tone left out. Left over what the session typed does so under
    // every host: the session knows what stands before the caret.
    {"tone_added_after_going_back_with_left", REP, nullptr, "", FRESH, BACK_TO_VIET, "Tieng Việt| rat hay"},
    {"tone_added_after_going_back_with_left_preedit", PRE, nullptr, "", FRESH, BACK_TO_VIET, "Tieng Việt| rat hay"},
    {"tone_added_after_going_back_with_left_current_line", REP, nullptr, "Ghi chú:\n", LINE, BACK_TO_VIET,
     "Ghi chú:\nTieng Việt| rat hay"},
    {"tone_added_after_going_back_with_left_current_line_preedit", PRE, nullptr, "Ghi chú:\n", LINE, BACK_TO_VIET,
     "Ghi chú:\nTieng Việt| rat hay"},
    {"tone_after_going_back_with_left_late", REP, nullptr, "", LATE, BACK_TO_VIET, "Tieng Việt| rat hay"},
    {"tone_after_going_back_with_left_late_preedit", PRE, nullptr, "", LATE, BACK_TO_VIET, "Tieng Việt| rat hay"},
    {"tone_after_going_back_with_left_change_late", REP, nullptr, "", CHANGE, BACK_TO_VIET, "Tieng Việt| rat hay"},
    {"tone_after_going_back_with_left_change_late_preedit", PRE, nullptr, "", CHANGE, BACK_TO_VIET,
     "Tieng Việt| rat hay"},
    {"tone_after_going_back_with_left_no_host_text", REP, nullptr, "", NONE, BACK_TO_VIET, "Tieng Việt| rat hay"},
    // Home goes to a place nothing is known of: a late host's text of the
    // place left takes nothing back, and the tone key stays a word of its own.
    {"tone_after_home_and_right_late", REP, nullptr, "", LATE, {"Viet rat", "<Home>", "<Right>", "<Right>", "<Right>",
                                                                "<Right>", "j"}, "Vietj| rat"},
    // A word the check at its end gave back as typed, for want of a tone,
    // takes the tone the user goes back to add; a word of the document that
    // the key would not make Vietnamese keeps its letters.
    {"tone_added_to_a_word_given_back_at_its_end", REP, nullptr, "", FRESH,
     {"Mej bieet rat", "<Left>", "<Left>", "<Left>", "<Left>", "s"}, "Mẹ biết| rat"},
    {"tone_added_to_a_word_given_back_at_its_end_preedit", PRE, nullptr, "", FRESH,
     {"Mej bieet rat", "<Left>", "<Left>", "<Left>", "<Left>", "s"}, "Mẹ biết| rat"},
    {"tone_added_to_a_word_given_back_at_its_end_clicked", REP, nullptr, "", FRESH,
     {"xin moot ly", "<@click=moot>", "<@reset>", "j"}, "xin một| ly"},
    // Left then Right leaves the caret where it was, right after the word
    // the session typed last, which it takes back.
    {"tone_after_left_and_right", REP, nullptr, "", FRESH, {"Tieng Viet rat hay", "<Left>", "<Right>", "j"},
     "Tieng Viet rat hạy"},
    {"tone_after_left_and_right_preedit", PRE, nullptr, "", FRESH, {"Tieng Viet rat hay", "<Left>", "<Right>", "j"},
     "Tieng Viet rat hạy"},
    {"tone_after_left_and_right_late_preedit", PRE, nullptr, "", LATE, {"Tieng Viet", "<Left>", "<Right>", "j"},
     "Tieng Viẹt"},

    // Preedit mode: a word in progress committed by Ctrl+Backspace, which the
    // application then deletes, or by Ctrl+Z, which it then undoes; then a
    // word ended by a flush and a reported click. A host one change late
    // gives the text between the commit and the application's edit (it hears
    // of each edit), or, where the edits cancel out, the one before the
    // change before (it hears of their net effect); at the new place, the old
    // place's text takes nothing back.
    {"click_after_ctrl_backspace_on_a_word_in_progress_edit_late", PRE, nullptr, "Ghi chú: ", NONE,
     {"<@give>", ",", "<@give>", "a", "<@give>", "<^Backspace>", "<@give=Ghi chú: ,a>", "b", "a", "<@flush>",
      "<@move=Ghi>", "<@reset>", "<@give=Ghi chú: ba>", "s"},
     "Ghis| chú: ba"},
    {"click_to_the_start_after_ctrl_backspace_on_a_word_in_progress_edit_late", PRE, nullptr, "Ghi chú: ", NONE,
     {"<@give>", ",", "<@give>", "a", "<@give>", "<^Backspace>", "<@give=Ghi chú: ,a>", "b", "a", "<@flush>",
      "<@move=>", "<@reset>", "<@give=Ghi chú: ba>", "s"},
     "s|Ghi chú: ba"},
    {"click_after_ctrl_z_on_a_word_in_progress_edit_late", PRE, nullptr, "Ghi chú: ", NONE,
     {"<@give>", ",", "<@give>", "a", "<@give>", "<^z>", "<@give=Ghi chú: ,a>", "b", "a", "<@flush>", "<@move=Ghi>",
      "<@reset>", "<@give=Ghi chú: ,ba>", "s"},
     "Ghis| chú: ,ba"},
    {"click_after_ctrl_z_on_a_word_in_progress_change_late", PRE, nullptr, "Ghi chú: ", NONE,
     {"<@give>", ",", "<@give>", "a", "<@give>", "<^z>", "<@give=Ghi chú: >", "b", "a", "<@flush>", "<@move=Ghi>",
      "<@reset>", "<@give=Ghi chú: ,ba>", "s"},
     "Ghis| chú: ,ba"},
    // Clicks nobody reports: a text that fits only a reading nothing is
    // known of proves nothing, and no word is taken back until a text shows
    // two changes the session made.
    {"text_fitting_only_an_unknown_reading", PRE, nullptr, "Mạng của nó,", NONE,
     {"<@give>", "r", "<@flush>", "<@click=nó>", "<@give=Mạng của nó>", "?", "<@click=của>", "<@give=Mạng của>", "d",
      "<^Backspace>", "<@give=Mạng của>", "r"},
     "Mạng r| nó?,r"},
    // A combining mark typed as a key ends the word; the application's
    // Backspace then deletes the letter with its mark, and nothing brings
    // the word back (the text before it stays).
    {"combining_mark_then_backspace_of_the_whole_letter", REP, nullptr, "xin chao ", NONE,
     {"<@takes=grapheme>", "a", "<#301>", "<Backspace>", "s"}, "xin chao s"},
    {"combining_mark_then_backspace_of_the_whole_letter_preedit", PRE, nullptr, "xin chao ", NONE,
     {"<@takes=grapheme>", "a", "<#301>", "<Backspace>", "s"}, "xin chao s"},
    // An indenting editor deletes a run of spaces at once: what stands
    // before the caret after such a Backspace is not assumed.
    {"backspace_over_a_run_of_spaces_late", REP, nullptr, "", LATE,
     {"<@takes=spaces>", "qua  ", "<Backspace>", "<Backspace>", "s"}, "qus"},
    {"backspace_over_a_run_of_spaces", REP, nullptr, "", NONE,
     {"<@takes=spaces>", "qua  ", "<Backspace>", "<Backspace>", "s"}, "qus"},
    // The place where the session was created, left and come back to by
    // moves: its text as it stood there takes nothing back.
    {"creation_place_left_and_come_back_to", REP, nullptr, "xy\nba ca", NONE,
     {"<@give>", "<Up>", "<@give>", "<End>", "<@give=xy\nba ca>", "f"}, "xyf|\nba ca"},
    // Going back over what was typed: each setting turns its part off.
    {"left_over_the_space_with_taking_back_off", REP, R"({"edit_previous_word":false})", "", NONE,
     {"tieeng ", "<Left>", "s"}, "tiêngs| "},
    {"backspace_over_punctuation_with_bringing_back_off", REP, R"({"restore_after_space":false})", "", NONE,
     {"qua, ", "<Backspace>", "<Backspace>", "s"}, "quas"},
    {"creation_place_left_and_come_back_to_nfd", REP, R"({"unicode_form":"NFD"})", "cha", NONE,
     {"<@give>", "<PageUp>", "<@give>", "<Right>", "<@give=cha>", "s"}, "cs|ha"},
};

// Going back over what was just typed, by Left, by Left then Right, or by
// Backspace, to add the tone left out of the word before: the session knows
// what it typed there, under every host and with none.
struct GoBack {
  const char* name;
  const char* config;
  std::vector<std::string> steps;  // as in the scenarios
  const char* expected;
};

const char* const VNI = R"({"input_method":"vni"})";
const char* const VIQR = R"({"input_method":"viqr"})";

const GoBack GO_BACK[] = {
    {"left_over_the_space", nullptr, {"tieeng ", "<Left>", "s"}, "tiếng| "},
    {"left_over_a_full_stop", nullptr, {"lawm.", "<Left>", "s"}, "lắm|."},
    {"left_over_a_full_stop_and_a_space", nullptr, {"lawm. ", "<Left>", "<Left>", "s"}, "lắm|. "},
    {"left_then_right", nullptr, {"tieeng", "<Left>", "<Right>", "s"}, "tiếng"},
    {"left_then_right_over_a_word", nullptr, {"Mej bieet rat", "<Left>", "<Left>", "<Left>", "<Left>", "<Left>",
                                              "<Right>", "s"}, "Mẹ biết| rat"},
    {"backspace_over_a_comma_and_a_space", nullptr, {"qua, ", "<Backspace>", "<Backspace>", "s"}, "quá"},
    {"backspace_over_a_comma_and_a_space_vni", VNI, {"qua, ", "<Backspace>", "<Backspace>", "1"}, "quá"},
    {"backspace_over_a_comma_and_a_space_viqr", VIQR, {"qua, ", "<Backspace>", "<Backspace>", "'"}, "quá"},
    {"backspace_over_the_space", nullptr, {"qua ", "<Backspace>", "s"}, "quá"},
    // Typed on, the word goes on as any word brought back.
    {"backspace_over_punctuation_then_more", nullptr, {"ddi!? ", "<Backspace>", "<Backspace>", "<Backspace>", "r ok"},
     "đỉ ok"},
    // Within a word, what stands before the caret is taken back.
    {"left_into_a_word", nullptr, {"tieeng", "<Left>", "s"}, "tiến|g"},

};

const Feed ALL_FEEDS[] = {Feed::None, Feed::Fresh, Feed::Late, Feed::Once, Feed::Line, Feed::ChangeLate, Feed::EditLate};

void PrintTo(const Scenario& sc, std::ostream* os) { *os << sc.name; }

// Plays the steps on a session and its host; after each, the word the
// session shows is where the document or the preedit area shows it (after a
// caret move the host did not report, only once the session has seen a
// text from there).
void play(ZvnSession* s, HostLoop& host, const std::vector<std::string>& steps) {
  // Keys counted from "<@late-two-in-three>", while it holds.
  std::optional<std::size_t> two_in_three;
  const auto press = [&](const std::string& name) {
    if (two_in_three) host.feed = (*two_in_three)++ % 3 == 0 ? Feed::None : Feed::Late;
    host.press(name);
  };
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    if (step.size() > 2 && step.front() == '<' && step.back() == '>') {
      const std::string inner = step.substr(1, step.size() - 2);
      if (inner == "@reset") {
        host.reset();
      } else if (inner == "@cursor") {
        host.doc.apply(zvn_cursor_moved(s));
      } else if (inner == "@toggle") {
        host.doc.apply(zvn_toggle_vietnamese(s));
      } else if (inner == "@flush") {
        host.doc.apply(zvn_flush(s));
      } else if (inner.rfind("@kind=", 0) == 0) {
        host.doc.apply(zvn_set_field_kind(s, static_cast<std::uint32_t>(std::stoul(inner.substr(6)))));
      } else if (inner == "@give") {
        zvn_set_surrounding_text(s, host.doc.before().c_str());
      } else if (inner[0] == '^') {
        host.press(inner.substr(1), true);
      } else if (inner[0] == '#') {
        host.press_char(static_cast<char32_t>(std::stoul(inner.substr(1), nullptr, 16)));
      } else if (inner == "@late") {
        host.late_next = true;
      } else if (inner == "@before-selection") {
        host.before_selection = true;
      } else if (inner.rfind("@click=", 0) == 0) {
        host.click_after(inner.substr(7));
      } else if (inner.rfind("@move=", 0) == 0) {
        host.click_after(inner.substr(6), false);
      } else if (inner.rfind("@select=", 0) == 0) {
        host.select(inner.substr(8));
      } else if (inner.rfind("@focus=", 0) == 0) {
        host.focus("org.example.Editor", inner.substr(7));
      } else if (inner.rfind("@app=", 0) == 0) {
        host.doc.replace_all(inner.substr(5));
        host.caught_up();
      } else if (inner == "@feed=none" || inner == "@feed=late") {
        host.feed = inner == "@feed=none" ? Feed::None : Feed::Late;
      } else if (inner == "@feed=change-late") {
        host.feed = Feed::ChangeLate;
      } else if (inner.rfind("@enter=", 0) == 0) {
        const std::string does = inner.substr(7);
        ASSERT_TRUE(does == "nothing" || does == "indent" || does == "send") << does;
        host.doc.enter = does == "nothing" ? EnterDoes::Nothing : does == "indent" ? EnterDoes::Indent : EnterDoes::Send;
      } else if (inner == "@takes=grapheme" || inner == "@takes=spaces") {
        host.doc.takes = inner == "@takes=grapheme" ? Takes::Grapheme : Takes::SpaceRun;
      } else if (inner == "@late-two-in-three") {
        two_in_three = 0;
      } else if (inner.rfind("@give=", 0) == 0) {
        zvn_set_surrounding_text(s, inner.substr(6).c_str());
      } else {
        ASSERT_NE(inner[0], '@') << "unknown event";
        press(inner);
      }
    } else {
      for (const char32_t c : utf32(step)) press(utf8(std::u32string(1, c)));
    }
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "document: \"" << host.doc.render() << "\"";
    const bool unreported = step.rfind("<@click=", 0) == 0 || step.rfind("<@move=", 0) == 0;
    const std::string shown = display(s);
    if (unreported) continue;
    if (host.doc.preedit.empty()) {
      EXPECT_TRUE(host.doc.before().ends_with(shown)) << "shows \"" << shown << "\" in \"" << host.doc.render() << "\"";
    } else {
      EXPECT_EQ(utf8(host.doc.preedit), shown);
    }
  }
  host.doc.apply(zvn_flush(s));
}

// The messages a chat sent, each followed by "»", then the document.
std::string sent_and_document(const Document& doc) {
  std::string sent;
  for (const std::string& message : doc.sent) sent += message + "»";
  return sent + doc.render();
}

class HostScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(HostScenario, DocumentEndsAsExpected) {
  const Scenario& sc = GetParam();
  Session s = new_session(sc.config, sc.mode);
  ASSERT_NE(s, nullptr);
  HostLoop host(s.get(), Document::parse(sc.document), sc.feed);
  play(s.get(), host, sc.steps);
  EXPECT_EQ(sent_and_document(host.doc), sc.expected);
  EXPECT_TRUE(host.doc.preedit.empty());
}

TEST(GoingBackOverWhatWasTyped, TheToneReachesTheWordUnderEveryHost) {
  for (const GoBack& g : GO_BACK) {
    for (const std::int32_t mode : {REP, PRE}) {
      for (const Feed feed : ALL_FEEDS) {
        Session s = new_session(g.config, mode);
        ASSERT_NE(s, nullptr);
        HostLoop host(s.get(), Document::parse(""), feed);
        play(s.get(), host, g.steps);
        EXPECT_EQ(sent_and_document(host.doc), g.expected)
            << g.name << (mode == REP ? ", replace" : ", preedit") << ", host feed " << static_cast<int>(feed);
        EXPECT_TRUE(host.doc.preedit.empty());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Host, HostScenario, ::testing::ValuesIn(SCENARIOS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
