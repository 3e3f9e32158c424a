// What the host-side typing tests share: 240 real Vietnamese sentences, and
// the keys that type each letter under the four input methods.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace zvn_corpus {

// Sentences written as a user means them (NFC, tones placed as the default
// "new" style places them: "hoà", "khoẻ"); typed eight to a field.
inline const char* const SENTENCES[] = {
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

// The order of Mark is part of the keying. vni_mark and viqr_mark index their KEYS tables by it
// (None 0, Circumflex 1, Breve 2, Horn 3, Stroke 4), so inserting a value here shifts every key
// after it.
enum class Mark { None, Circumflex, Breve, Horn, Stroke };

// One character broken into what a user types for it: the bare key, its mark and its tone, as
// letter() below finds them.
struct Letter {
  // The base keeps the character's case, 'A' for "Ấ". telex_mark lowercases it for the doubled
  // key.
  char base;  // the key of the bare letter
  Mark mark;
  // The tone is the character's position in its VowelRow's forms, so 5 (nặng) is the last form.
  // tone_keys holds the key of tone t at index t - 1.
  int tone;  // 0 none, 1 huyền, 2 sắc, 3 hỏi, 4 ngã, 5 nặng
};

// Each vowel bare, then with huyền, sắc, hỏi, ngã and nặng.
struct VowelRow {
  // Six code points, the bare form first and then the five tones in order, so the index found
  // equals the tone.
  std::u32string_view forms;
  char base;
  Mark mark;
};
// 24 rows: the 12 lowercase vowels with their marks, then the same 12 uppercase, each row's base
// in the matching case. Example: 'ộ' is found at index 5 of the "ôồốổỗộ" row, which gives
// Letter{'o', Circumflex, 5}.
inline const VowelRow VOWELS[] = {
    {U"aàáảãạ", 'a', Mark::None}, {U"ăằắẳẵặ", 'a', Mark::Breve},      {U"âầấẩẫậ", 'a', Mark::Circumflex},
    {U"eèéẻẽẹ", 'e', Mark::None}, {U"êềếểễệ", 'e', Mark::Circumflex}, {U"iìíỉĩị", 'i', Mark::None},
    {U"oòóỏõọ", 'o', Mark::None}, {U"ôồốổỗộ", 'o', Mark::Circumflex}, {U"ơờớởỡợ", 'o', Mark::Horn},
    {U"uùúủũụ", 'u', Mark::None}, {U"ưừứửữự", 'u', Mark::Horn},       {U"yỳýỷỹỵ", 'y', Mark::None},
    {U"AÀÁẢÃẠ", 'A', Mark::None}, {U"ĂẰẮẲẴẶ", 'A', Mark::Breve},      {U"ÂẦẤẨẪẬ", 'A', Mark::Circumflex},
    {U"EÈÉẺẼẸ", 'E', Mark::None}, {U"ÊỀẾỂỄỆ", 'E', Mark::Circumflex}, {U"IÌÍỈĨỊ", 'I', Mark::None},
    {U"OÒÓỎÕỌ", 'O', Mark::None}, {U"ÔỒỐỔỖỘ", 'O', Mark::Circumflex}, {U"ƠỜỚỞỠỢ", 'O', Mark::Horn},
    {U"UÙÚỦŨỤ", 'U', Mark::None}, {U"ƯỪỨỬỮỰ", 'U', Mark::Horn},       {U"YỲÝỶỸỴ", 'Y', Mark::None},
};

// Maps one code point to its Letter. Digits, spaces, punctuation and any other code point outside
// the tables give nullopt.
inline std::optional<Letter> letter(char32_t c) {
  // đ and Đ are checked first because they are the only stroked letters and appear in no vowel
  // row.
  if (c == U'đ') return Letter{'d', Mark::Stroke, 0};
  if (c == U'Đ') return Letter{'D', Mark::Stroke, 0};
  // Plain ASCII letters return here with no mark and tone 0, the same result a row's first column
  // would give for a bare vowel. The table is therefore searched only for marked or toned vowels.
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return Letter{static_cast<char>(c), Mark::None, 0};
  // A linear search over 24 rows of six, at most 144 comparisons. The first row holding c wins,
  // and no code point appears in two rows.
  for (const VowelRow& row : VOWELS) {
    const std::size_t at = row.forms.find(c);
    if (at != std::u32string_view::npos) return Letter{row.base, row.mark, static_cast<int>(at)};
  }
  return std::nullopt;
}

// One input method as the tests drive it: its name, the configuration patch that selects it, and
// how a Letter turns into keys.
struct Method {
  const char* name;
  // A JSON patch for the session's configuration. TELEX has nullptr here, and the other three have
  // a one-key input_method patch.
  const char* config;
  // The key after a letter for each mark; Telex doubles the vowel for the
  // circumflex and the d for the stroke.
  std::string (*mark_key)(Mark, char base);
  // Five keys, one per tone from 1 to 5. For tone t the key is tone_keys[t - 1], so hỏi (3) is 'r'
  // in Telex, '3' in VNI and '?' in VIQR.
  const char* tone_keys;  // huyền, sắc, hỏi, ngã, nặng
  // True for both Telex methods and VIQR, false only for VNI.
  bool one_horn_for_uo;   // "ươ" takes its horn key once, after the o
};

// Telex mark keys: the circumflex and the stroke repeat the base letter in lowercase, breve and
// horn share 'w', and None gives no key.
inline std::string telex_mark(Mark mark, char base) {
  switch (mark) {
    case Mark::Circumflex:
    case Mark::Stroke:
      // base | 0x20 sets the ASCII lowercase bit: 'A' (0x41) becomes 'a' (0x61) and 'D' (0x44)
      // becomes 'd' (0x64), while lowercase letters stay as they are. So "Â" is typed as A then a.
      return std::string(1, static_cast<char>(base | 0x20));
    case Mark::Breve:
    case Mark::Horn:
      return "w";
    case Mark::None:
      break;
  }
  // Reached for Mark::None, which breaks out of the switch with no key.
  return "";
}

// VNI mark keys are digits and do not depend on the letter's case, so the base goes unused.
inline std::string vni_mark(Mark mark, char) {
  // The key of each mark, in the order of Mark.
  static const char* const KEYS[] = {"", "6", "8", "7", "9"};
  // Indexes by Mark's value: Circumflex gives "6", Breve "8", Horn "7", Stroke "9" and None the
  // empty string.
  return KEYS[static_cast<std::size_t>(mark)];
}


// VIQR mark keys are fixed characters that do not depend on the letter's case, so the base goes
// unused here too.
inline std::string viqr_mark(Mark mark, char) {
  // The key of each mark, in the order of Mark.
  static const char* const KEYS[] = {"", "^", "(", "+", "d"};
  // Circumflex gives "^", Breve "(", Horn "+" and Stroke "d", so "đ" is typed d then d.
  return KEYS[static_cast<std::size_t>(mark)];
}

// Telex and simple Telex share mark and tone keys and differ only in name and patch. VNI and VIQR
// each have their own mark table and tone keys.
inline const Method TELEX{"telex", nullptr, telex_mark, "fsrxj", true};
inline const Method SIMPLE_TELEX{"simple_telex", R"({"input_method":"simple_telex"})", telex_mark, "fsrxj", true};
inline const Method VNI{"vni", R"({"input_method":"vni"})", vni_mark, "21345", false};
inline const Method VIQR{"viqr", R"({"input_method":"viqr"})", viqr_mark, "`'?~.", true};

}  // namespace zvn_corpus
