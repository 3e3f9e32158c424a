// zvn-charset: converts Vietnamese text between Unicode and the legacy
// encodings and notations, lists charsets, guesses an input's encoding,
// removes diacritics and changes case. Input from --text, a file or the
// clipboard; output to standard output, a file or the clipboard. Messages are
// Vietnamese and go to standard error.
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"
#include "io.h"
#include "remove_diacritics.h"
#include "text.h"

namespace charset = zvn_core::charset;
using namespace zvn_charset_tool;

namespace {

constexpr std::string_view PROGRAM = "zvn-charset";
constexpr std::string_view VERSION = "0.1.2";

constexpr std::string_view USAGE =
    "zvn-charset — chuyển bảng mã tiếng Việt\n"
    "\n"
    "--list                         liệt kê bảng mã\n"
    "--to NAME --text \"...\"        Unicode -> bảng mã\n"
    "--from NAME --file FILE        bảng mã -> Unicode (mặc định --to unicode)\n"
    "--detect --file FILE           đoán bảng mã\n"
    "--output FILE                  ghi ra file\n"
    "\n"
    "Bảng một byte: TCVN3, VNI Windows, VISCII, VPS, BKHCM 1/2, Vietware X/Full.\n"
    "Bảng văn bản: Unicode/NFD, VIQR, CP1258, NCR, C string.";

// Exit statuses.
constexpr int OK = 0;
constexpr int FAILURE = 1;
constexpr int USAGE_ERROR = 2;

struct CommandLine {
  std::vector<std::string_view> texts;
  std::optional<std::string_view> to;
  std::optional<std::string_view> from;
  std::optional<std::string_view> file;
  std::optional<std::string_view> output;
  std::optional<std::string_view> case_mode;
  bool detect = false;
  bool list = false;
  bool clipboard = false;
  bool remove_diacritics = false;
};

void message(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  std::string ignored;
  write_all(STDERR_FILENO, line, ignored);
}

// Writes the whole result to standard output; a failure (closed descriptor,
// a reader that went away, a full disk) is reported, never passed off as success.
int to_stdout(std::string_view bytes) {
  std::string error;
  if (!write_all(STDOUT_FILENO, bytes, error)) {
    message("Lỗi ghi stdout: " + error);
    return FAILURE;
  }
  return OK;
}

// Reads the arguments left to right. Returns a status when the program ends
// here (help, version, a bad argument), nothing when it goes on.
std::optional<int> parse(int argc, char** argv, CommandLine& cl) {
  auto checked = [](const char* raw) -> std::optional<std::string_view> {
    std::string_view arg(raw);
    if (zvn_text::is_valid_utf8(arg)) return arg;
    message("Tham số không phải UTF-8 hợp lệ: " + zvn_text::sanitize_utf8(arg));
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const auto arg = checked(argv[i]);
    if (!arg) return FAILURE;
    // An option's value is the next argument whatever it looks like; at the
    // end of the arguments there is none.
    // File paths are bytes to the system, whatever their encoding; every
    // other value is text and must be UTF-8.
    auto value = [&](bool path) -> std::optional<std::optional<std::string_view>> {
      if (i + 1 >= argc) return std::optional<std::string_view>{};
      if (path) return std::optional<std::string_view>(argv[++i]);
      auto v = checked(argv[++i]);
      if (!v) return std::nullopt;
      return v;
    };
    std::optional<std::string_view>* slot = nullptr;
    bool path = false;
    if (*arg == "-t" || *arg == "--to") slot = &cl.to;
    else if (*arg == "-f" || *arg == "--from") slot = &cl.from;
    else if (*arg == "--file") slot = &cl.file, path = true;
    else if (*arg == "-o" || *arg == "--output") slot = &cl.output, path = true;
    else if (*arg == "--case") slot = &cl.case_mode;
    if (slot != nullptr || *arg == "--text") {
      const auto v = value(path);
      if (!v) return FAILURE;
      if (slot != nullptr) *slot = *v;
      else cl.texts.push_back(v->value_or(std::string_view{}));
    } else if (*arg == "--detect") {
      cl.detect = true;
    } else if (*arg == "--list") {
      cl.list = true;
    } else if (*arg == "--clipboard") {
      cl.clipboard = true;
    } else if (*arg == "--remove-diacritics") {
      cl.remove_diacritics = true;
    } else if (*arg == "-h" || *arg == "--help") {
      return to_stdout(std::string(USAGE) + "\n");
    } else if (*arg == "-V" || *arg == "--version") {
      return to_stdout(std::string(PROGRAM) + " " + std::string(VERSION) + "\n");
    } else {
      message("Tham số không rõ: " + std::string(*arg) + "\n\n" + std::string(USAGE));
      return USAGE_ERROR;
    }
  }
  return std::nullopt;
}

std::string charset_list() {
  std::string out;
  for (const std::string_view id : charset::CHARSET_IDS) {
    out += id;
    if (id.size() < 18) out.append(18 - id.size(), ' ');
    out += ' ';
    out += charset::display_name(id).value_or(id);
    out += '\n';
  }
  return out;
}

// What the conversion steps do, fixed once the command line is read.
struct Plan {
  std::optional<std::string_view> source;  // normalised ids
  std::optional<std::string_view> target;
  bool remove_diacritics = false;
  std::optional<std::string_view> case_mode;
};

enum class Step { Ok, BadCase, Unencodable };

// Decodes, folds, changes case and encodes `input` into `out`.
Step convert(std::string_view input, const Plan& plan, std::string& out) {
  std::string storage;
  std::string_view text;
  auto hold = [&](std::string&& s) {
    storage = std::move(s);
    text = storage;
  };
  // Input read as UTF-8, every ill-formed sequence becoming U+FFFD; valid
  // input (the usual case) is used in place.
  auto lossy = [&]() {
    if (zvn_text::is_valid_utf8(input)) text = input;
    else hold(zvn_text::sanitize_utf8(input));
  };

  const bool byte_target = plan.target && charset::is_single_byte(*plan.target);
  if (plan.source) {
    if (charset::is_single_byte(*plan.source)) {
      hold(charset::decode_bytes(input, *plan.source));
    } else {
      lossy();
      hold(charset::decode(text, *plan.source));
    }
  } else if (byte_target && !plan.remove_diacritics && !plan.case_mode) {
    // The byte encoder reads an ill-formed sequence as U+FFFD, which no byte
    // stands for: the same failure as after replacing it first.
    text = input;
  } else {
    lossy();
  }

  if (plan.remove_diacritics) hold(zvn_core::remove_diacritics(text));

  if (plan.case_mode) {
    auto changed = charset::change_case(text, *plan.case_mode);
    if (!changed) return Step::BadCase;
    hold(std::move(*changed));
  }

  if (byte_target) {
    auto bytes = charset::encode_bytes(text, *plan.target);
    if (!bytes) return Step::Unencodable;
    out = std::move(*bytes);
  } else if (plan.target) {
    out = charset::encode(text, *plan.target);
  } else if (!storage.empty() && text.data() == storage.data()) {
    out = std::move(storage);
  } else {
    out.assign(text);
  }
  return Step::Ok;
}

bool has_blank(std::u32string_view s) { return s.find(U' ') != std::u32string_view::npos; }

// Whether converting a text piece by piece, each piece ending just after a
// blank, gives the same bytes as converting it whole. The blank is a
// starter that composes with nothing, breaks words for the case rules and
// is copied by every table; it is a safe place to cut as long as no table
// in play has a code that holds a blank or a one-character code of
// punctuation (the VIQR escape looks back one code).
bool cuts_at_blanks(const Plan& plan) {
  if (plan.case_mode && !charset::change_case("", *plan.case_mode)) return false;
  const auto& tables = charset::TABLES();
  if (plan.source) {
    if (auto it = tables.decoders.find(*plan.source); it != tables.decoders.end()) {
      for (const auto& [key, letter] : it->second.map) {
        if (has_blank(key)) return false;
      }
    }
  }
  if (plan.target) {
    if (auto it = tables.tables.find(*plan.target); it != tables.tables.end()) {
      for (const auto& [letter, code] : it->second.map) {
        if (has_blank(code) || (code.size() == 1 && code[0] < 0x80 && !zvn_text::is_alphabetic(code[0]) &&
                                !zvn_text::is_numeric(code[0]))) {
          return false;
        }
      }
    }
  }
  return true;
}

// Large files are converted through a window this size, so that neither the
// input nor the converters' intermediate results need memory of the file's size.
constexpr std::size_t WINDOW = std::size_t{1} << 18;

int fail_step(Step step, const Plan& plan) {
  if (step == Step::BadCase) {
    message("--case phải là upper/lower/title");
    return USAGE_ERROR;
  }
  message("Không mã hoá được bằng " + std::string(*plan.target));
  return FAILURE;
}

int run(const CommandLine& cl) {
  if (cl.list) return to_stdout(charset_list());

  Plan plan;
  if (cl.to) plan.target = charset::normalize(*cl.to);
  if (cl.from) plan.source = charset::normalize(*cl.from);
  plan.remove_diacritics = cl.remove_diacritics;
  plan.case_mode = cl.case_mode;

  std::string input;
  std::string output;
  std::optional<ByteBuffer> large_output;
  std::string error;
  bool converted = false;
  if (cl.clipboard) {
    if (!clipboard_read(input, error)) {
      message("Không đọc được clipboard: " + error);
      return FAILURE;
    }
  } else if (cl.file) {
    const std::string path(*cl.file);
    bool ok;
    if (!cl.detect && cuts_at_blanks(plan)) {
      Step step = Step::Ok;
      std::size_t size = 0;
      bool any = false;
      std::string piece_out;
      ok = read_file_pieces(
          path.c_str(), ' ', WINDOW, size,
          [&](std::string_view piece) {
            if (!any && size > WINDOW) large_output.emplace(size + size / 2);
            any = true;
            if (step != Step::Ok) return;
            step = convert(piece, plan, piece_out);
            if (step != Step::Ok) return;
            if (large_output) large_output->append(piece_out);
            else output += piece_out;
          },
          error);
      // An empty file hands on no piece: convert the empty text all the same.
      if (ok && !any) step = convert("", plan, output);
      if (ok && step != Step::Ok) return fail_step(step, plan);
      converted = true;
    } else {
      ok = read_file(path.c_str(), input, error);
    }
    if (!ok) {
      message("Không đọc được " + path + ": " + error);
      return FAILURE;
    }
  } else {
    for (std::size_t i = 0; i < cl.texts.size(); ++i) {
      if (i > 0) input.push_back('\n');
      input += cl.texts[i];
    }
  }

  if (cl.detect) {
    std::string out;
    for (const std::string_view id : charset::detect(input)) {
      out += id;
      out += '\n';
    }
    return to_stdout(out);
  }

  if (!converted) {
    if (const Step step = convert(input, plan, output); step != Step::Ok) return fail_step(step, plan);
    input = std::string();
  }
  const std::string_view result = large_output ? large_output->view() : std::string_view(output);

  if (cl.clipboard) {
    if (!clipboard_write(result, error)) {
      message("Không ghi được clipboard: " + error);
      return FAILURE;
    }
    return OK;
  }
  if (cl.output) {
    const std::string path(*cl.output);
    if (!write_file(path.c_str(), result, error)) {
      message("Không ghi được " + path + ": " + error);
      return FAILURE;
    }
    return OK;
  }
  return to_stdout(result);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output or on pbcopy must surface as a write
  // error with a message, not kill the program silently.
  ::signal(SIGPIPE, SIG_IGN);
  try {
    CommandLine cl;
    if (const auto status = parse(argc, argv, cl)) return *status;
    return run(cl);
  } catch (const std::bad_alloc&) {
    message("Không đủ bộ nhớ");
  } catch (const std::exception& e) {
    message(std::string("Lỗi nội bộ: ") + e.what());
  }
  return FAILURE;
}
