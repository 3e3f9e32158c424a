// Typing real Vietnamese sentences under every host the library allows: one
// that gives the text before the caret fresh before each key, a key late
// (as it stood before the previous key), one change late (as it stood
// before its latest change, however many keys that changed nothing came
// since), late before some keys only, fresh before some keys only, fresh or
// late at random, only its current line, once at the start, or never. The
// keys are a user's: Shift pressed on its own before each capital, Ctrl+S
// now and then between words, a slip taken back with Backspace. The line
// breaks are Enter, which the application handles as its kind does: an
// editor breaks the line, an indenting editor indents the new line too, a
// one-line field does nothing (the user types a space instead, and now and
// then first deletes the sentence's last character with Backspace and types
// it again), a chat sends the message and empties the field. What the host
// gives may help the session take a word back; it must never change what
// straight typing produces. So every host must leave the document (and the
// messages sent) that the same keys leave with no text given at all, and
// that must be the sentences as the application makes them.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "document.h"
#include "host.h"

using namespace zvn_host;

namespace {

// Sentences written as a user means them (NFC, tones placed as the default
// "new" style places them: "hoà", "khoẻ"); typed eight to a field.
const char* const SENTENCES[] = {
    "Hôm nay trời đẹp quá, chúng ta đi chơi nhé.",
    "Sáng nay tôi dậy sớm để chạy bộ quanh hồ.",
    "Mẹ tôi đang nấu cơm trong bếp.",
    "Bạn có muốn uống một ly cà phê không?",
    "Trời sắp mưa rồi, con nhớ mang theo áo mưa nhé!",
    "Em gái tôi học lớp năm ở trường làng.",
    "Chiều nay cả nhà sẽ về quê thăm ông bà.",
    "Cảm ơn bạn rất nhiều vì đã giúp đỡ tôi.",

    "Anh ấy làm việc ở một công ty lớn tại Hà Nội.",
    "Chúng tôi họp lúc tám giờ sáng mỗi thứ hai.",
    "Bài tập này khó quá, em không hiểu gì cả.",
    "Thầy giáo giảng bài rất hay và dễ hiểu.",
    "Cô ấy đang viết một bức thư dài cho bạn.",
    "Sinh viên phải nộp báo cáo trước cuối tuần.",
    "Tôi thích đọc sách vào buổi tối.",
    "Ngày mai chúng ta có bài kiểm tra môn toán.",

    "Chợ sáng nay đông người quá.",
    "Bà bán rau ở đầu ngõ rất hiền.",
    "Tôi muốn mua hai cân cam và một nải chuối.",
    "Món phở ở quán này ngon nhất phố.",
    "Anh ơi, cho em xin thêm một bát nước mắm!",
    "Bữa tối hôm qua có cá kho và canh chua.",
    "Con mèo nhà tôi thích ăn cá.",
    "Quả xoài này chín rồi, ngọt lắm.",

    "Mùa hè năm ngoái, gia đình tôi đi biển Nha Trang.",
    "Nước biển trong xanh và cát trắng mịn.",
    "Chúng tôi đi tàu hoả từ Sài Gòn ra Huế.",
    "Đường lên núi quanh co nhưng cảnh rất đẹp.",
    "Buổi tối, thành phố sáng rực ánh đèn.",
    "Anh có biết đường đến nhà ga không?",
    "Xe buýt số này có đi qua chợ Bến Thành không?",
    "Đà Nẵng là một thành phố đáng sống.",

    "Ông nội tôi năm nay đã tám mươi tuổi.",
    "Bà ngoại thường kể chuyện cổ tích cho chúng tôi nghe.",
    "Bố tôi là kỹ sư, còn mẹ tôi là bác sĩ.",
    "Anh trai tôi vừa mới lấy vợ.",
    "Tôi rất nhớ những ngày còn nhỏ ở quê.",
    "Cả nhà cùng nhau ăn cơm tối rất vui vẻ.",
    "Em bé đang ngủ say trong nôi.",
    "Chị ấy luôn quan tâm đến mọi người.",

    "Mùa thu ở Hà Nội có gió nhẹ và lá vàng rơi.",
    "Sáng sớm, sương mù phủ kín cả thung lũng.",
    "Cơn bão đêm qua làm đổ nhiều cây to.",
    "Hoa sen nở rộ trong đầm vào tháng sáu.",
    "Bầu trời đầy sao, mặt trăng tròn và sáng.",
    "Dòng sông chảy hiền hoà qua làng tôi.",
    "Mưa phùn lất phất suốt cả buổi chiều.",
    "Tiếng chim hót líu lo trên cành cây.",

    "Xin chào, bạn tên là gì?",
    "Bạn năm nay bao nhiêu tuổi?",
    "Nhà bạn ở đâu, có xa trường không?",
    "Tại sao hôm qua bạn không đến lớp?",
    "Bây giờ là mấy giờ rồi?",
    "Bạn đã ăn sáng chưa?",
    "Cuối tuần này bạn có rảnh không?",
    "Ai đang gõ cửa ngoài kia vậy?",

    "Ôi, đẹp quá!",
    "Trời ơi, sao lại như thế này!",
    "Cố lên, chỉ còn một chút nữa thôi!",
    "Chúc mừng sinh nhật bạn!",
    "Nhanh lên, sắp muộn giờ rồi!",
    "Thật tuyệt vời, cảm ơn anh nhiều lắm!",
    "Cẩn thận, đường trơn lắm đấy!",
    "Chúc cả nhà một năm mới an khang thịnh vượng!",

    "Máy tính của tôi bị hỏng từ hôm qua.",
    "Tôi phải gửi thư cho khách hàng trước trưa nay.",
    "Điện thoại của anh ấy luôn bận.",
    "Chúng ta cần họp bàn về kế hoạch mới.",
    "Cô thư ký đang sắp xếp lại giấy tờ.",
    "Giám đốc muốn xem báo cáo ngay bây giờ.",
    "Công việc dạo này bận rộn quá.",
    "Tôi sẽ gọi lại cho bạn sau nhé.",

    "Dạo này bạn có khoẻ không?",
    "Tôi bị cảm nên phải nghỉ làm hai ngày.",
    "Bác sĩ khuyên tôi nên ăn nhiều rau xanh.",
    "Mỗi ngày nên uống đủ nước và ngủ sớm.",
    "Chị ấy đi khám bệnh ở bệnh viện lớn.",
    "Thuốc này uống sau bữa ăn.",
    "Tập thể dục đều đặn giúp cơ thể khoẻ mạnh.",
    "Ông ấy đã khỏi bệnh và về nhà rồi.",

    "Đường phố Hà Nội lúc nào cũng đông xe máy.",
    "Tôi thường đi làm bằng xe đạp.",
    "Quán cà phê ở góc phố luôn đông khách.",
    "Buổi tối, người ta ra bờ hồ đi dạo.",
    "Giá nhà ở thành phố ngày càng đắt.",
    "Công viên gần nhà tôi có nhiều cây xanh.",
    "Trẻ em chơi đùa vui vẻ trong sân.",
    "Siêu thị mở cửa đến mười giờ đêm.",

    "Làng tôi nằm bên một con sông nhỏ.",
    "Cánh đồng lúa chín vàng trải dài tít tắp.",
    "Trâu bò thong thả gặm cỏ bên đê.",
    "Những đứa trẻ thả diều trên bãi cỏ.",
    "Mùa gặt, ai cũng bận rộn từ sáng đến tối.",
    "Ngôi nhà nhỏ có mái ngói đỏ và vườn rau.",
    "Buổi trưa, tiếng gà gáy vang khắp xóm.",
    "Tôi nhớ mùi rơm rạ mỗi khi về quê.",

    "Tiếng Việt có sáu thanh điệu khác nhau.",
    "Học ngoại ngữ cần kiên nhẫn và chăm chỉ.",
    "Em đang tập viết chữ cho đẹp.",
    "Thư viện trường tôi có rất nhiều sách hay.",
    "Bạn nên đọc to từng câu một.",
    "Cô giáo khen em viết đúng chính tả.",
    "Tôi đang học thêm tiếng Anh vào buổi tối.",
    "Câu hỏi này dễ, ai cũng trả lời được.",

    "Muốn nấu phở ngon phải ninh xương thật lâu.",
    "Mẹ dạy tôi cách gói bánh chưng ngày Tết.",
    "Rửa sạch rau rồi để ráo nước.",
    "Cho thêm chút muối và hạt tiêu cho vừa ăn.",
    "Bánh mì nóng giòn thơm phức.",
    "Chè đậu xanh mát lạnh rất hợp ngày hè.",
    "Nồi canh chua cá lóc đã sôi.",
    "Bạn thích ăn cơm hay ăn bún?",

    "Cuối tuần tôi thường đi đá bóng với bạn bè.",
    "Anh ấy chơi đàn ghi ta rất giỏi.",
    "Em gái tôi thích vẽ tranh phong cảnh.",
    "Chúng tôi hay đi bơi ở hồ gần nhà.",
    "Đội bóng của trường vừa giành chiến thắng.",
    "Ông tôi ngày nào cũng tập thái cực quyền.",
    "Tôi mới bắt đầu học chụp ảnh.",
    "Xem phim là thú vui của nhiều người.",

    "Chiếc áo này giá bao nhiêu vậy chị?",
    "Cho em xem đôi giày màu đen kia.",
    "Cửa hàng này bán đồ rất rẻ.",
    "Tôi muốn đổi cái áo này lấy cỡ lớn hơn.",
    "Chị ơi, bớt cho em một chút được không?",
    "Hôm nay cửa hàng giảm giá nhiều mặt hàng.",
    "Anh trả tiền mặt hay chuyển khoản?",
    "Túi xách này đẹp nhưng hơi đắt.",

    "Thời gian trôi qua nhanh quá.",
    "Năm nay tôi sẽ cố gắng tiết kiệm hơn.",
    "Mỗi sáng tôi dành nửa tiếng để đọc báo.",
    "Lâu rồi chúng ta chưa gặp nhau nhỉ?",
    "Đã đến lúc phải nói lời tạm biệt.",
    "Tuần sau trường tôi được nghỉ học.",
    "Tháng trước tôi về thăm quê ngoại.",
    "Sắp đến Tết rồi, nhà nào cũng dọn dẹp.",

    "Có công mài sắt, có ngày nên kim.",
    "Ăn quả nhớ kẻ trồng cây.",
    "Một cây làm chẳng nên non, ba cây chụm lại nên hòn núi cao.",
    "Uống nước nhớ nguồn.",
    "Đi một ngày đàng, học một sàng khôn.",
    "Tốt gỗ hơn tốt nước sơn.",
    "Lá lành đùm lá rách.",
    "Gần mực thì đen, gần đèn thì rạng.",

    "Hôm qua tôi gặp lại một người bạn cũ.",
    "Chúng tôi ngồi nói chuyện suốt buổi chiều.",
    "Bạn ấy giờ đã có gia đình và hai con.",
    "Cuộc sống của bạn ấy rất hạnh phúc.",
    "Tôi mừng cho bạn ấy lắm.",
    "Hẹn gặp lại vào dịp khác nhé.",
    "Trên đường về, trời bỗng đổ mưa to.",
    "Tôi ướt hết cả người nhưng vẫn thấy vui.",

    "Những ngày cuối năm, đường làng nhộn nhịp hẳn lên.",
    "Ai ai cũng háo hức chờ đón năm mới.",
    "Chợ Tết bày bán đủ loại hoa và bánh kẹo.",
    "Trẻ con được mặc quần áo mới.",
    "Người lớn đi chúc Tết họ hàng.",
    "Ông bà mừng tuổi cho các cháu.",
    "Đêm giao thừa, cả nhà quây quần bên nhau.",
    "Pháo hoa rực rỡ trên bầu trời.",

    "Tôi đang tìm một căn hộ nhỏ để thuê.",
    "Căn phòng này rộng và có cửa sổ lớn.",
    "Tiền thuê nhà mỗi tháng hơi cao.",
    "Chủ nhà rất dễ tính và tốt bụng.",
    "Hàng xóm của tôi là một cặp vợ chồng trẻ.",
    "Họ thường sang chơi và mang quà cho tôi.",
    "Khu này yên tĩnh, buổi tối không ồn ào.",
    "Tôi nghĩ mình sẽ ở đây lâu dài.",

    "Sáng chủ nhật, công viên đông người tập thể dục.",
    "Các cụ già ngồi đánh cờ dưới gốc cây.",
    "Mấy cô gái trẻ nhảy múa theo nhạc.",
    "Một nhóm thanh niên đá cầu ở góc sân.",
    "Tiếng cười nói vang lên khắp nơi.",
    "Tôi mua một cốc nước mía để giải khát.",
    "Nắng sớm dịu dàng chiếu qua kẽ lá.",
    "Không khí buổi sáng thật trong lành.",

    "Bạn có thể chỉ đường cho tôi được không?",
    "Đi thẳng rồi rẽ trái ở ngã tư thứ hai.",
    "Bưu điện nằm ngay cạnh ngân hàng.",
    "Từ đây đi bộ mất khoảng mười phút.",
    "Nếu đi xe ôm thì nhanh hơn nhiều.",
    "Cẩn thận kẻo lạc đường nhé!",
    "Cảm ơn anh, chúc anh một ngày tốt lành.",
    "Không có gì, chúc bạn đi đường bình an.",

    "Mưa suốt mấy ngày liền nên đường ngập nước.",
    "Nhiều nhà phải kê đồ đạc lên cao.",
    "Các em học sinh được nghỉ học vì lũ.",
    "Bộ đội về giúp dân chống lụt.",
    "Mọi người chung tay quyên góp ủng hộ.",
    "Sau cơn mưa, trời lại sáng.",
    "Nước rút dần, cuộc sống trở lại bình thường.",
    "Ai nấy đều vui mừng.",

    "Chiều nay tôi đi đón con ở trường mẫu giáo.",
    "Cháu khoe được cô cho phiếu bé ngoan.",
    "Hai mẹ con ghé qua tiệm bánh mua bánh ngọt.",
    "Về đến nhà, cháu đòi xem phim hoạt hình.",
    "Tôi bảo cháu phải rửa tay trước đã.",
    "Bữa tối có món trứng rán cháu thích.",
    "Ăn xong, cháu tự dọn bát đũa.",
    "Tối đến, tôi đọc truyện cho cháu nghe.",

    "Anh ơi, mấy giờ tàu chạy ạ?",
    "Tàu sẽ chạy lúc chín giờ tối.",
    "Cho tôi mua hai vé giường nằm.",
    "Vé khứ hồi có rẻ hơn không?",
    "Hành lý của chị để ở đâu?",
    "Chị cứ để dưới gầm ghế là được.",
    "Chúc quý khách thượng lộ bình an.",
    "Tàu đến ga cuối lúc sáu giờ sáng.",

    "Ngày xưa có một chàng trai nghèo nhưng rất chăm chỉ.",
    "Chàng sống cùng mẹ già trong túp lều tranh.",
    "Hằng ngày chàng lên rừng đốn củi.",
    "Một hôm, chàng gặp một ông lão râu tóc bạc phơ.",
    "Ông lão cho chàng một hạt giống lạ.",
    "Chàng đem về gieo ở góc vườn.",
    "Chẳng bao lâu, cây mọc lên cao lớn và trĩu quả.",
    "Từ đó, hai mẹ con sống sung túc.",

    "Em ơi, cho anh mượn cái bút nhé.",
    "Quyển sách này của ai để quên trên bàn?",
    "Chìa khoá nhà tôi để đâu mất rồi.",
    "Tôi tìm mãi mà không thấy cặp kính.",
    "Hoá ra nó nằm ngay trong túi áo.",
    "Bạn cho tôi mượn chiếc ô được không?",
    "Trời nắng to, nhớ đội mũ khi ra ngoài.",
    "Đừng quên khoá cửa trước khi đi ngủ.",

    "Học sinh xếp hàng ngay ngắn trước cổng trường.",
    "Tiếng trống vang lên báo hiệu giờ vào lớp.",
    "Cả lớp đứng dậy chào thầy giáo.",
    "Hôm nay chúng em học bài thơ mới.",
    "Bạn lớp trưởng đọc bài rất diễn cảm.",
    "Giờ ra chơi, chúng em nhảy dây và đá cầu.",
    "Cuối buổi, cô dặn cả lớp làm bài đầy đủ.",
    "Em yêu ngôi trường của em biết bao.",

    "Chú chó nhà tôi tên là Vàng.",
    "Nó rất khôn và trung thành.",
    "Mỗi khi tôi đi học về, nó chạy ra đón.",
    "Nó vẫy đuôi mừng rỡ rồi quấn lấy chân tôi.",
    "Buổi tối, nó nằm canh cửa cho cả nhà ngủ.",
    "Có lần nó bị ốm, cả nhà ai cũng lo.",
    "May mà nó khỏi bệnh nhanh.",
    "Tôi coi nó như một người bạn thân.",
};

constexpr std::size_t BLOCK = 8;
constexpr std::size_t BLOCKS = std::size(SENTENCES) / BLOCK;
static_assert(std::size(SENTENCES) % BLOCK == 0);

// What the field holds when the focus comes to it.
const char* const FIELDS[] = {"X ", "", "Ghi chú: "};

const char* field_start(std::size_t block) { return FIELDS[block % std::size(FIELDS)]; }

// A block's text: its sentences, a line break after every third one.
std::string block_text(std::size_t block) {
  std::string text;
  for (std::size_t i = 0; i < BLOCK; ++i) {
    if (i > 0) text += i % 3 == 0 ? "\n" : " ";
    text += SENTENCES[block * BLOCK + i];
  }
  return text;
}

// ---- Applications -----------------------------------------------------

const char* app_name(EnterDoes enter) {
  // In the order of EnterDoes.
  static const char* const NAMES[] = {"editor", "one_line_field", "indenting_editor", "chat"};
  return NAMES[static_cast<std::size_t>(enter)];
}

// What the application holds at the end: the messages sent (a chat only),
// the field, and the preedit area.
struct Typed {
  std::vector<std::string> sent;
  std::string document;
  std::string preedit;
};

std::string replace_line_breaks(std::string text, std::string_view with) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + with.size())) {
    text.replace(at, 1, with);
  }
  return text;
}

// The block's sentences as the application makes them from a line break
// typed as Enter: the one-line field gets the space the user types after
// it, the indenting editor two spaces after the line break, and the chat
// sends each line (the field's starting text with the first).
Typed as_the_application_makes_it(EnterDoes enter, std::size_t block) {
  const std::string text = field_start(block) + block_text(block);
  switch (enter) {
    case EnterDoes::LineBreak:
      return {{}, text, ""};
    case EnterDoes::Nothing:
      return {{}, replace_line_breaks(text, " "), ""};
    case EnterDoes::Indent:
      return {{}, replace_line_breaks(text, "\n  "), ""};
    case EnterDoes::Send: {
      Typed typed;
      std::size_t from = 0;
      for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        typed.sent.push_back(text.substr(from, at - from));
        from = at + 1;
      }
      typed.document = text.substr(from);
      return typed;
    }
  }
  return {};
}

// ---- The keys that type a text ----------------------------------------

enum class Mark { None, Circumflex, Breve, Horn, Stroke };

struct Letter {
  char base;  // the key of the bare letter
  Mark mark;
  int tone;  // 0 none, 1 huyền, 2 sắc, 3 hỏi, 4 ngã, 5 nặng
};

// Each vowel bare, then with huyền, sắc, hỏi, ngã and nặng.
struct VowelRow {
  std::u32string_view forms;
  char base;
  Mark mark;
};
const VowelRow VOWELS[] = {
    {U"aàáảãạ", 'a', Mark::None}, {U"ăằắẳẵặ", 'a', Mark::Breve},      {U"âầấẩẫậ", 'a', Mark::Circumflex},
    {U"eèéẻẽẹ", 'e', Mark::None}, {U"êềếểễệ", 'e', Mark::Circumflex}, {U"iìíỉĩị", 'i', Mark::None},
    {U"oòóỏõọ", 'o', Mark::None}, {U"ôồốổỗộ", 'o', Mark::Circumflex}, {U"ơờớởỡợ", 'o', Mark::Horn},
    {U"uùúủũụ", 'u', Mark::None}, {U"ưừứửữự", 'u', Mark::Horn},       {U"yỳýỷỹỵ", 'y', Mark::None},
    {U"AÀÁẢÃẠ", 'A', Mark::None}, {U"ĂẰẮẲẴẶ", 'A', Mark::Breve},      {U"ÂẦẤẨẪẬ", 'A', Mark::Circumflex},
    {U"EÈÉẺẼẸ", 'E', Mark::None}, {U"ÊỀẾỂỄỆ", 'E', Mark::Circumflex}, {U"IÌÍỈĨỊ", 'I', Mark::None},
    {U"OÒÓỎÕỌ", 'O', Mark::None}, {U"ÔỒỐỔỖỘ", 'O', Mark::Circumflex}, {U"ƠỜỚỞỠỢ", 'O', Mark::Horn},
    {U"UÙÚỦŨỤ", 'U', Mark::None}, {U"ƯỪỨỬỮỰ", 'U', Mark::Horn},       {U"YỲÝỶỸỴ", 'Y', Mark::None},
};

std::optional<Letter> letter(char32_t c) {
  if (c == U'đ') return Letter{'d', Mark::Stroke, 0};
  if (c == U'Đ') return Letter{'D', Mark::Stroke, 0};
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return Letter{static_cast<char>(c), Mark::None, 0};
  for (const VowelRow& row : VOWELS) {
    const std::size_t at = row.forms.find(c);
    if (at != std::u32string_view::npos) return Letter{row.base, row.mark, static_cast<int>(at)};
  }
  return std::nullopt;
}

struct Method {
  const char* name;
  const char* config;
  // The key after a letter for each mark; Telex doubles the vowel for the
  // circumflex and the d for the stroke.
  std::string (*mark_key)(Mark, char base);
  const char* tone_keys;  // huyền, sắc, hỏi, ngã, nặng
  bool one_horn_for_uo;   // "ươ" takes its horn key once, after the o
};

std::string telex_mark(Mark mark, char base) {
  switch (mark) {
    case Mark::Circumflex:
    case Mark::Stroke:
      return std::string(1, static_cast<char>(base | 0x20));
    case Mark::Breve:
    case Mark::Horn:
      return "w";
    case Mark::None:
      break;
  }
  return "";
}

std::string vni_mark(Mark mark, char) {
  // The key of each mark, in the order of Mark.
  static const char* const KEYS[] = {"", "6", "8", "7", "9"};
  return KEYS[static_cast<std::size_t>(mark)];
}

const Method TELEX{"telex", nullptr, telex_mark, "fsrxj", true};
const Method VNI{"vni", R"({"input_method":"vni"})", vni_mark, "21345", false};

// Keys that make no mark or tone under either method, typed by mistake and
// taken back with Backspace.
constexpr std::string_view SLIPS = "kbmlpt";

// The key names this test uses beyond one character and the editing keys:
// Shift pressed on its own before a capital, as hosts that pass every key
// event report it, and Ctrl+S, a shortcut the application handles and that
// changes nothing in the text.
constexpr std::string_view SHIFT = "Shift";
constexpr std::string_view SAVE = "Ctrl+S";

// The keys of one word: each letter with its mark right after it ("ươ" in
// Telex as "uow", the w marking both; "u7o7" in VNI), the tone at the end,
// Shift before each capital. Every seventh word or so gets a slip
// corrected with Backspace between two letters.
void word_keys(std::u32string_view word, const Method& method, std::size_t ordinal, std::vector<std::string>& keys) {
  std::vector<std::string> out;
  std::vector<std::size_t> after;  // where the keys of each letter end
  int tone = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::optional<Letter> l = letter(word[i]);
    if (l->base >= 'A' && l->base <= 'Z') out.emplace_back(SHIFT);
    out.emplace_back(1, l->base);
    if (l->tone != 0) tone = l->tone;
    const bool horned_o_next =
        i + 1 < word.size() && letter(word[i + 1])->mark == Mark::Horn && (letter(word[i + 1])->base | 0x20) == 'o';
    if (!(method.one_horn_for_uo && l->mark == Mark::Horn && (l->base | 0x20) == 'u' && horned_o_next)) {
      const std::string mark = method.mark_key(l->mark, l->base);
      if (!mark.empty()) out.push_back(mark);
    }
    after.push_back(out.size());
  }
  if (tone != 0) out.emplace_back(1, method.tone_keys[tone - 1]);
  if (ordinal % 7 == 3 && word.size() >= 2) {
    const std::size_t at = after[(ordinal / 7) % (word.size() - 1)];
    const std::string slip(1, SLIPS[(ordinal / 7) % SLIPS.size()]);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), {slip, "Backspace"});
  }
  keys.insert(keys.end(), out.begin(), out.end());
}

// The keys that type a text in the application: its words as above, Ctrl+S
// right after every fifth word, a line break as Enter, any other character
// as its own key. Where Enter does nothing the user types a space after it,
// and at every other line end first notices too late that Enter did
// nothing: Backspace deletes the sentence's last character, which the user
// types again.
std::vector<std::string> keys_for(std::string_view text, const Method& method, EnterDoes enter) {
  const std::u32string t = utf32(text);
  std::vector<std::string> keys;
  std::size_t ordinal = 0, line_ends = 0;
  for (std::size_t i = 0; i < t.size();) {
    if (letter(t[i])) {
      std::size_t end = i;
      while (end < t.size() && letter(t[end])) ++end;
      word_keys(std::u32string_view(t).substr(i, end - i), method, ordinal, keys);
      if (ordinal % 5 == 4) keys.emplace_back(SAVE);
      ++ordinal;
      i = end;
      continue;
    }
    if (t[i] != U'\n') {
      keys.push_back(utf8(std::u32string(1, t[i])));
    } else {
      keys.emplace_back("Enter");
      if (enter == EnterDoes::Nothing) {
        if (line_ends++ % 2 == 0 && i > 0 && !letter(t[i - 1])) {
          keys.emplace_back("Backspace");
          keys.push_back(utf8(std::u32string(1, t[i - 1])));
        }
        keys.emplace_back(" ");
      }
    }
    ++i;
  }
  return keys;
}

std::string show_keys(const std::vector<std::string>& keys, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < keys.size(); ++i) {
    const std::string& k = keys[i];
    out += k == "Backspace" ? "<BS>" : utf32(k).size() > 1 ? "<" + k + ">" : k;
  }
  return out;
}

// ---- Hosts ------------------------------------------------------------

enum class Host { None, Fresh, LateFromFirst, ChangeLate, LateSome, FreshSome, FreshOrLate, Line, Once };

const char* host_name(Host host) {
  // In the order of Host.
  static const char* const NAMES[] = {"none",
                                      "fresh",
                                      "late_from_first_key",
                                      "one_change_late",
                                      "late_before_some_keys",
                                      "fresh_before_some_keys",
                                      "fresh_or_late",
                                      "current_line",
                                      "once"};
  return NAMES[static_cast<std::size_t>(host)];
}

// The text before the caret as the host sees it: the current-line host
// sees only what follows the last line break (the field holds no other
// line break than '\n').
std::string visible(const Document& doc, Host host) {
  std::u32string_view before = std::u32string_view(doc.text).substr(0, doc.caret);
  const std::size_t line_break = host == Host::Line ? before.rfind(U'\n') : std::u32string_view::npos;
  if (line_break != std::u32string_view::npos) before.remove_prefix(line_break + 1);
  return utf8(before);
}

// Whether the host needs the text as it stands before key `index`: to give
// it now, or, a key late, at the next key.
bool needs_text(Host host, std::size_t index) { return host == Host::Once ? index == 0 : host != Host::None; }

// What the host gives before key `index`: `fresh` is the text it sees
// before the caret as it stands, `late` as it stood before the previous
// key, `before_change` as it stood before its latest change.
std::optional<std::string> host_text(Host host, std::size_t index, const std::string& fresh,
                                     const std::optional<std::string>& late, const std::string& before_change,
                                     std::mt19937& rng) {
  switch (host) {
    case Host::None:
      return std::nullopt;
    case Host::Fresh:
      return fresh;
    case Host::LateFromFirst:
      return late;
    case Host::ChangeLate:
      return before_change;
    case Host::LateSome:
      return index % 3 == 2 ? std::nullopt : late;
    case Host::FreshSome:
      return rng() % 3 == 0 ? std::nullopt : std::optional<std::string>(fresh);
    case Host::FreshOrLate:
      return late && rng() % 2 == 0 ? late : fresh;
    case Host::Line:
      return fresh;
    case Host::Once:
      return index == 0 ? std::optional<std::string>(fresh) : std::nullopt;
  }
  return std::nullopt;
}

// A host's loop over one session and one field: the focus comes to the
// field, then before each key the host gives its text (or not), and applies
// the action as a framework does.
struct Typist {
  Host host;
  Session session;
  Document doc;
  std::mt19937 rng;
  std::optional<std::string> late;  // the text as it stood before the previous key
  // The text as it stood before its latest change, and as it stood when
  // the host last looked: a host that learns of changes only from the
  // application.
  std::string before_change, looked;
  std::size_t index = 0;

  Typist(Host h, const Method& method, std::int32_t mode, EnterDoes enter, std::size_t block)
      : host(h),
        session(new_session(method.config, mode)),
        doc(Document::parse(field_start(block), enter)),
        rng(static_cast<std::mt19937::result_type>(1000 + block)) {
    if (session) doc.apply(zvn_focus_changed(session.get(), "org.gnome.TextEditor"));
    before_change = looked = visible(doc, host);
  }

  void press(const std::string& key) {
    std::string fresh = needs_text(host, index) ? visible(doc, host) : std::string();
    // Nothing happens between keys, so looking now notes the change the
    // previous key made, as looking right after it would.
    if (host == Host::ChangeLate && fresh != looked) before_change = std::exchange(looked, fresh);
    if (const std::optional<std::string> text = host_text(host, index, fresh, late, before_change, rng)) {
      zvn_set_surrounding_text(session.get(), text->c_str());
    }
    // Ctrl+S reaches the session as the key "s" with its modifier flag.
    const bool save = key == SAVE;
    const std::string name = save ? "s" : key;
    doc.apply(zvn_process_key(session.get(), name.c_str(), save, false, false), name, save);
    late = std::move(fresh);
    ++index;
  }

  void flush() { doc.apply(zvn_flush(session.get())); }

  Typed typed() const { return {doc.sent, doc.render(), utf8(doc.preedit)}; }

  // The messages sent, each in braces, then the field, with the preedit
  // area in brackets.
  std::string state() const {
    std::string out;
    for (const std::string& message : doc.sent) out += "{" + message + "}";
    return out + doc.render() + "[" + utf8(doc.preedit) + "]";
  }
};

struct Case {
  Host host;
  const Method* method;
  std::int32_t mode;  // 1 replace, 0 preedit
  EnterDoes enter;
};

const char* mode_name(std::int32_t mode) { return mode == 1 ? "replace" : "preedit"; }

std::string case_name(const Case& c) {
  return std::string(host_name(c.host)) + "_" + c.method->name + "_" + mode_name(c.mode) + "_" + app_name(c.enter);
}

void PrintTo(const Case& c, std::ostream* os) { *os << case_name(c); }

Typed type_block(const Case& c, std::size_t block, const std::vector<std::string>& keys) {
  Typist typist(c.host, *c.method, c.mode, c.enter, block);
  if (!typist.session) {
    ADD_FAILURE() << "no session for " << c.method->name;
    return {};
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    typist.press(keys[i]);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << case_name(c) << ", block " << block << ", keys " << show_keys(keys, 0, i + 1);
      break;
    }
  }
  typist.flush();
  return typist.typed();
}

// Where typing under the host first leaves another document (or preedit,
// or messages sent) than typing with no host text, and the keys that led
// there.
std::string first_difference(const Case& c, std::size_t block, const std::vector<std::string>& keys) {
  Typist none(Host::None, *c.method, c.mode, c.enter, block), other(c.host, *c.method, c.mode, c.enter, block);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    none.press(keys[i]);
    other.press(keys[i]);
    if (::testing::Test::HasFatalFailure()) return "a key failed";
    if (none.state() != other.state()) {
      return "first different after key " + std::to_string(i) + " (\"" + keys[i] + "\"), after keys \"" +
             show_keys(keys, i < 40 ? 0 : i - 40, i + 1) + "\"\n  with no host text: " + none.state() +
             "\n  with this host:     " + other.state();
    }
  }
  return "different only after the flush";
}

// What the keys leave with no host text: typed once per process, as every
// host is compared with it.
const Typed& reference(const Case& c, std::size_t block, const std::vector<std::string>& keys) {
  static std::map<std::tuple<const Method*, std::int32_t, EnterDoes, std::size_t>, Typed> typed;
  const auto key = std::make_tuple(c.method, c.mode, c.enter, block);
  auto at = typed.find(key);
  if (at == typed.end()) {
    at = typed.emplace(key, type_block(Case{Host::None, c.method, c.mode, c.enter}, block, keys)).first;
  }
  return at->second;
}

std::string show(const Typed& typed) {
  std::string out;
  for (const std::string& message : typed.sent) out += "sent \"" + message + "\"\n";
  return out + "\"" + typed.document + "\" preedit \"" + typed.preedit + "\"";
}

// With no text from the host, the keys compose exactly the sentences as the
// application makes them: the keys are the ones meant, so the other hosts
// are compared with the real text.
class NoHostText : public ::testing::TestWithParam<Case> {};

TEST_P(NoHostText, KeysComposeTheSentences) {
  const Case& c = GetParam();
  for (std::size_t block = 0; block < BLOCKS; ++block) {
    const std::vector<std::string> keys = keys_for(block_text(block), *c.method, c.enter);
    const Typed& typed = reference(c, block, keys);
    ASSERT_FALSE(HasFatalFailure());
    const Typed meant = as_the_application_makes_it(c.enter, block);
    EXPECT_EQ(typed.sent, meant.sent) << case_name(c) << ", block " << block;
    EXPECT_EQ(typed.document, meant.document) << case_name(c) << ", keys: " << show_keys(keys, 0, keys.size());
    EXPECT_EQ(typed.preedit, "");
  }
}

constexpr EnterDoes APPLICATIONS[] = {EnterDoes::LineBreak, EnterDoes::Nothing, EnterDoes::Indent, EnterDoes::Send};

std::vector<Case> no_host_cases() {
  std::vector<Case> cases;
  for (const EnterDoes enter : APPLICATIONS) {
    for (const Method* method : {&TELEX, &VNI}) {
      for (const std::int32_t mode : {1, 0}) cases.push_back(Case{Host::None, method, mode, enter});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Typing, NoHostText, ::testing::ValuesIn(no_host_cases()),
                         [](const auto& info) { return case_name(info.param); });

// Under every other host, the same keys leave the same document (and send
// the same messages).
class HostTyping : public ::testing::TestWithParam<Case> {};

TEST_P(HostTyping, SameDocumentAsWithNoHostText) {
  const Case& c = GetParam();
  for (std::size_t block = 0; block < BLOCKS; ++block) {
    const std::vector<std::string> keys = keys_for(block_text(block), *c.method, c.enter);
    const Typed& expected = reference(c, block, keys);
    const Typed got = type_block(c, block, keys);
    ASSERT_FALSE(HasFatalFailure());
    if (got.sent == expected.sent && got.document == expected.document && got.preedit.empty()) continue;
    ADD_FAILURE() << case_name(c) << ", block " << block << "\n"
                  << first_difference(c, block, keys) << "\nwith no host text: " << show(expected)
                  << "\nwith this host:     " << show(got) << "\nkeys: " << show_keys(keys, 0, keys.size());
  }
}

// Every host in both methods and both modes in the editor, and with every
// other application in Telex replace mode and one more method and mode
// (taken in turn); the one-change-late host, which sees Enter's effect on
// the field only as one change among others, with every application in
// both methods and both modes.
std::vector<Case> host_cases() {
  struct Typing {
    const Method* method;
    std::int32_t mode;
  };
  const Typing typings[] = {{&TELEX, 1}, {&TELEX, 0}, {&VNI, 1}, {&VNI, 0}};
  std::vector<Case> cases;
  std::size_t turn = 0;
  for (const Host host : {Host::Fresh, Host::LateFromFirst, Host::ChangeLate, Host::LateSome, Host::FreshSome,
                          Host::FreshOrLate, Host::Line, Host::Once}) {
    for (const EnterDoes enter : APPLICATIONS) {
      for (std::size_t t = 0; t < std::size(typings); ++t) {
        const bool every = host == Host::ChangeLate || enter == EnterDoes::LineBreak;
        if (every || t == 0 || t == 1 + turn % 3) {
          cases.push_back(Case{host, typings[t].method, typings[t].mode, enter});
        }
      }
      if (enter != EnterDoes::LineBreak) ++turn;
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Typing, HostTyping, ::testing::ValuesIn(host_cases()),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
