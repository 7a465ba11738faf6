/*
 * Turns the raw output of a seeded Mersenne Twister into integers, uniform doubles and normal
 * values without the standard distributions, so that a seed gives the same numbers with any
 * library. Weighted tables of Vietnamese names are turned into running totals and drawn from by
 * binary search. NameGenerator combines family, middle and given names by gender. Fixed tables of
 * provinces, school places, patrons, subjects and teacher subjects are handed out as lists.
 */
#include "sample-school/SampleData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sampleschool {

// Scales a 32-bit draw into the range 0 to n-1 by a multiply and a shift rather than a modulo. For
// n = 10, a draw of 2^31 gives (2^31 × 10) >> 32 = 5.
int Rng::below(int n)
{
    Q_ASSERT(n > 0);
    return int((quint64(next()) * quint64(n)) >> 32);
}

int Rng::between(int low, int high)
{
    // The range includes both ends. between(100, 999) calls below(900) and adds 100.
    return low + below(high - low + 1);
}

double Rng::uniform()
{
    // 53 random bits from two draws
    const quint64 high = next() >> 5;
    // The high draw keeps 27 bits and the low draw keeps 26. high × 2^26 + low is a 53-bit
    // integer, and dividing it by 2^53 gives a value from 0 up to, but not including, 1.
    const quint64 low = next() >> 6;
    return double(high * 67108864ull + low) / 9007199254740992.0;
}

double Rng::normal(double mean, double deviation)
{
    // Box-Muller; 1 - uniform() keeps the logarithm away from zero
    const double u1 = 1.0 - uniform();
    const double u2 = uniform();
    // Only the cosine half of the Box-Muller pair is used. Each call consumes four raw draws and
    // returns one value.
    return mean + deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

void WeightedPick::assign(const Weighted* table, std::size_t count)
{
    // Weights are added in table order, so m_bounds rises. Weights 380 and 110 give bounds 380 and
    // 490 and a total of 490.
    for (std::size_t i = 0; i < count; ++i) {
        m_total += table[i].weight;
        m_texts.append(table[i].text);
        m_bounds.append(m_total);
    }
}

QStringView WeightedPick::pick(Rng& rng) const
{
    // The table's weights must add up to more than zero, because below needs a positive n.
    const int r = rng.below(m_total);
    // The first bound greater than r gives the entry. With bounds 380 and 490, r = 0..379 picks
    // the first text and r = 380..489 picks the second.
    const auto it = std::upper_bound(m_bounds.cbegin(), m_bounds.cend(), r);
    return m_texts.at(int(it - m_bounds.cbegin()));
}

QString PersonName::full() const
{
    // The given name comes after the family and middle names, separated by one space.
    return familyMiddle() + QLatin1Char(' ') + given;
}

QString PersonName::familyMiddle() const
{
    // With no middle name the result is the family name alone, so no double space appears in
    // full().
    return middle.isEmpty() ? family : family + QLatin1Char(' ') + middle;
}

namespace {

// Shares in the population, in tenths of a per cent.
constexpr Weighted kFamilyNames[] = {
    {u"Nguyễn", 380}, {u"Trần", 110}, {u"Lê", 95},  {u"Phạm", 70},  {u"Hoàng", 31},
    {u"Huỳnh", 20},   {u"Phan", 45},  {u"Vũ", 20},  {u"Võ", 19},    {u"Đặng", 21},
    {u"Bùi", 20},     {u"Đỗ", 14},    {u"Hồ", 13},  {u"Ngô", 13},   {u"Dương", 10},
    {u"Lý", 5},       {u"Đinh", 8},   {u"Đào", 6},  {u"Trương", 6}, {u"Trịnh", 5},
    {u"Đoàn", 5},     {u"Lâm", 4},    {u"Mai", 4},  {u"Lương", 4},  {u"Hà", 4},
    {u"Cao", 3},      {u"Tạ", 2},     {u"Thái", 2}, {u"Chu", 2},    {u"Lưu", 2},
    {u"Tô", 2},       {u"Châu", 2},   {u"Lại", 2},  {u"Kiều", 1},   {u"Quách", 1},
    {u"Vương", 1},    {u"Khúc", 1},   {u"Nông", 1}, {u"Triệu", 1},  {u"Phùng", 1},
};

// Weights are relative only: pick divides by the sum of the table, so the numbers need not add to
// any fixed total.
constexpr Weighted kMaleMiddleNames[] = {
    {u"Văn", 260}, {u"Đức", 70},  {u"Minh", 90}, {u"Quang", 50}, {u"Hữu", 45},
    {u"Thành", 30}, {u"Công", 35}, {u"Xuân", 25}, {u"Hoàng", 30}, {u"Tuấn", 20},
    {u"Gia", 30},  {u"Anh", 20},  {u"Trung", 20}, {u"Đình", 35}, {u"Quốc", 35},
    {u"Duy", 25},  {u"Hải", 20},  {u"Nhật", 25}, {u"Bảo", 25},  {u"Thế", 25},
    {u"Mạnh", 15}, {u"Tiến", 15}, {u"Ngọc", 15}, {u"Thanh", 25}, {u"Đăng", 15},
};

constexpr Weighted kFemaleMiddleNames[] = {
    {u"Thị", 350}, {u"Ngọc", 70}, {u"Thu", 50},   {u"Thanh", 40}, {u"Minh", 35},
    {u"Phương", 30}, {u"Thuỳ", 30}, {u"Hồng", 25}, {u"Mai", 20},  {u"Bảo", 30},
    {u"Khánh", 30}, {u"Hoài", 15}, {u"Diệu", 15}, {u"Kim", 20},   {u"Thảo", 15},
    {u"Quỳnh", 20}, {u"Tú", 10},   {u"Mỹ", 15},   {u"Hải", 15},   {u"Lan", 10},
    {u"Yến", 10},  {u"Như", 20},  {u"Cẩm", 10},  {u"Hà", 15},
};

// Second middle names that follow the first one ("Thị Thu", "Văn Minh").
constexpr Weighted kMaleSecondMiddle[] = {
    {u"Minh", 3}, {u"Quang", 2}, {u"Đức", 2}, {u"Anh", 2}, {u"Hoàng", 1}, {u"Gia", 1},
};
constexpr Weighted kFemaleSecondMiddle[] = {
    {u"Thu", 3}, {u"Ngọc", 3}, {u"Thanh", 2}, {u"Minh", 2}, {u"Phương", 2}, {u"Hồng", 2},
    {u"Mai", 1}, {u"Kim", 1}, {u"Diệu", 1}, {u"Bảo", 1},
};

constexpr Weighted kMaleGivenNames[] = {
    {u"Anh", 60},  {u"Bình", 15}, {u"Cường", 15}, {u"Dũng", 25}, {u"Duy", 25},
    {u"Đạt", 30},  {u"Đức", 30},  {u"Giang", 10}, {u"Hải", 25},  {u"Hiếu", 25},
    {u"Hoàng", 25}, {u"Huy", 45}, {u"Hùng", 25},  {u"Khang", 20}, {u"Khánh", 20},
    {u"Khoa", 25}, {u"Kiên", 15}, {u"Lâm", 15},   {u"Long", 30}, {u"Lộc", 15},
    {u"Mạnh", 15}, {u"Minh", 50}, {u"Nam", 40},   {u"Nghĩa", 15}, {u"Nhân", 15},
    {u"Phong", 25}, {u"Phúc", 30}, {u"Quân", 35}, {u"Quang", 25}, {u"Sơn", 30},
    {u"Tài", 15},  {u"Thành", 30}, {u"Thắng", 20}, {u"Thiện", 15}, {u"Toàn", 15},
    {u"Trí", 15},  {u"Trung", 25}, {u"Tú", 15},   {u"Tuấn", 40}, {u"Tùng", 25},
    {u"Việt", 20}, {u"Vinh", 20}, {u"Vũ", 20},    {u"Bảo", 20},  {u"Hưng", 25},
    {u"Hậu", 10},  {u"Đăng", 15}, {u"Khôi", 25},  {u"Nguyên", 25}, {u"Thịnh", 15},
    {u"Kiệt", 15}, {u"Phát", 15}, {u"Tiến", 15},  {u"Hiệp", 10}, {u"Quý", 10},
};

constexpr Weighted kFemaleGivenNames[] = {
    {u"Anh", 60},  {u"Chi", 25},  {u"Diệp", 10},  {u"Dung", 15}, {u"Duyên", 15},
    {u"Giang", 20}, {u"Hà", 30},  {u"Hạnh", 20},  {u"Hằng", 20}, {u"Hân", 20},
    {u"Hiền", 20}, {u"Hoa", 20},  {u"Huyền", 25}, {u"Hương", 30}, {u"Lan", 20},
    {u"Linh", 50}, {u"Loan", 10}, {u"Ly", 20},    {u"Mai", 25},  {u"My", 25},
    {u"Nga", 20},  {u"Ngân", 25}, {u"Ngọc", 30},  {u"Nhi", 35},  {u"Nhung", 15},
    {u"Oanh", 10}, {u"Phương", 30}, {u"Quyên", 10}, {u"Quỳnh", 25}, {u"Tâm", 15},
    {u"Thảo", 40}, {u"Thư", 30},  {u"Thuỷ", 20},  {u"Trang", 45}, {u"Trâm", 15},
    {u"Uyên", 20}, {u"Vân", 20},  {u"Vy", 30},    {u"Yến", 20},  {u"Xuân", 10},
    {u"Thu", 15},  {u"Hồng", 10}, {u"Nhàn", 5},   {u"Khuê", 5},  {u"Ánh", 15},
    {u"Châu", 10}, {u"Tuyết", 10}, {u"Hoài", 5},  {u"Lam", 5},   {u"Tiên", 15},
};

// Two-digit codes with their names. SchoolPlace entries refer to provinces by these codes.
constexpr Province kProvinces[] = {
    {u"01", u"Hà Nội"},        {u"02", u"Hà Giang"},      {u"03", u"Cao Bằng"},
    {u"04", u"Bắc Kạn"},       {u"05", u"Tuyên Quang"},   {u"06", u"Lào Cai"},
    {u"07", u"Điện Biên"},     {u"08", u"Lai Châu"},      {u"09", u"Sơn La"},
    {u"10", u"Yên Bái"},       {u"11", u"Hoà Bình"},      {u"12", u"Thái Nguyên"},
    {u"13", u"Lạng Sơn"},      {u"14", u"Quảng Ninh"},    {u"15", u"Bắc Giang"},
    {u"16", u"Phú Thọ"},       {u"17", u"Vĩnh Phúc"},     {u"18", u"Bắc Ninh"},
    {u"19", u"Hải Dương"},     {u"20", u"Hải Phòng"},     {u"21", u"Hưng Yên"},
    {u"22", u"Thái Bình"},     {u"23", u"Hà Nam"},        {u"24", u"Nam Định"},
    {u"25", u"Ninh Bình"},     {u"26", u"Thanh Hoá"},     {u"27", u"Nghệ An"},
    {u"28", u"Hà Tĩnh"},       {u"29", u"Quảng Bình"},    {u"30", u"Quảng Trị"},
    {u"31", u"Thừa Thiên Huế"}, {u"32", u"Đà Nẵng"},      {u"33", u"Quảng Nam"},
    {u"34", u"Quảng Ngãi"},    {u"35", u"Bình Định"},     {u"36", u"Phú Yên"},
    {u"37", u"Khánh Hoà"},     {u"38", u"Ninh Thuận"},    {u"39", u"Bình Thuận"},
    {u"40", u"Kon Tum"},       {u"41", u"Gia Lai"},       {u"42", u"Đắk Lắk"},
    {u"43", u"Đắk Nông"},      {u"44", u"Lâm Đồng"},      {u"45", u"Bình Phước"},
    {u"46", u"Tây Ninh"},      {u"47", u"Bình Dương"},    {u"48", u"Đồng Nai"},
    {u"49", u"Bà Rịa - Vũng Tàu"}, {u"50", u"Thành phố Hồ Chí Minh"}, {u"51", u"Long An"},
    {u"52", u"Tiền Giang"},    {u"53", u"Bến Tre"},       {u"54", u"Trà Vinh"},
    {u"55", u"Vĩnh Long"},     {u"56", u"Đồng Tháp"},     {u"57", u"An Giang"},
    {u"58", u"Kiên Giang"},    {u"59", u"Cần Thơ"},       {u"60", u"Hậu Giang"},
    {u"61", u"Sóc Trăng"},     {u"62", u"Bạc Liêu"},      {u"63", u"Cà Mau"},
};

// Names a sample school can be called after. buildSchool prefixes the pick with the school type.
constexpr QStringView kPatrons[] = {
    u"Lê Quý Đôn",  u"Nguyễn Du",      u"Trần Phú",      u"Phan Bội Châu",
    u"Chu Văn An",  u"Lê Hồng Phong",  u"Nguyễn Trãi",   u"Trần Hưng Đạo",
    u"Lương Thế Vinh", u"Nguyễn Huệ",  u"Quang Trung",   u"Hùng Vương",
    u"Lý Thường Kiệt", u"Nguyễn Bỉnh Khiêm", u"Phan Châu Trinh", u"Huỳnh Thúc Kháng",
};

// Each entry gives code, name, subject type and mark kind. Only the last three use letter grades,
// and the class activity has type 1.
constexpr SubjectInfo kSubjects[] = {
    {u"TOAN", u"Toán", 0, 1},      {u"LY", u"Vật lý", 0, 1},      {u"HOA", u"Hoá học", 0, 1},
    {u"SINH", u"Sinh học", 0, 1},  {u"VAN", u"Ngữ văn", 0, 1},    {u"SU", u"Lịch sử", 0, 1},
    {u"DIA", u"Địa lý", 0, 1},     {u"ANH", u"Tiếng Anh", 0, 1},  {u"TIN", u"Tin học", 0, 1},
    {u"GDCD", u"GDCD", 0, 1},      {u"CN", u"Công nghệ", 0, 1},   {u"TD", u"Thể dục", 0, 2},
    {u"AN", u"Âm nhạc", 0, 2},     {u"MT", u"Mỹ thuật", 0, 2},    {u"SHL", u"Sinh hoạt lớp", 1, 1},
};

// Read in a cycle by teacher index, so codes listed more than once get more teachers. TOAN, VAN
// and ANH appear three times here.
constexpr QStringView kTeacherSubjects[] = {
    u"TOAN", u"VAN", u"ANH", u"LY", u"HOA", u"SINH", u"SU", u"DIA", u"TIN", u"GDCD",
    u"CN", u"TD", u"AN", u"MT", u"TOAN", u"VAN", u"ANH", u"LY", u"HOA", u"TD",
    u"TOAN", u"VAN", u"ANH", u"SINH", u"SU", u"DIA", u"TIN",
};

} // namespace

NameGenerator::NameGenerator()
    : m_family(kFamilyNames), m_maleMiddle(kMaleMiddleNames), m_femaleMiddle(kFemaleMiddleNames),
      m_maleGiven(kMaleGivenNames), m_femaleGiven(kFemaleGivenNames)
{
}

PersonName NameGenerator::make(Rng& rng, bool male) const
{
    // Built once on the first call and shared by later calls. Each table is a small fixed list.
    static const WeightedPick maleSecond(kMaleSecondMiddle);
    static const WeightedPick femaleSecond(kFemaleSecondMiddle);

    PersonName name;
    name.family = m_family.pick(rng).toString();
    // A few names carry no middle name, some carry two.
    if (!rng.chance(0.03)) {
        const QStringView first = (male ? m_maleMiddle : m_femaleMiddle).pick(rng);
        name.middle = first.toString();
        // A second middle name is drawn for about 6% of men and 15% of women. It is dropped when
        // it repeats the first, so "Minh Minh" never appears.
        if (rng.chance(male ? 0.06 : 0.15)) {
            const QStringView second = (male ? maleSecond : femaleSecond).pick(rng);
            if (second != first)
                name.middle += QLatin1Char(' ') + second.toString();
        }
    }
    // The given name is drawn last, from the table for the person's gender.
    name.given = (male ? m_maleGiven : m_femaleGiven).pick(rng).toString();
    return name;
}

QList<Province> provinces()
{
    // Copies the 63 entries in table order.
    return QList<Province>(std::begin(kProvinces), std::end(kProvinces));
}

QList<SchoolPlace> schoolPlaces()
{
    // Each entry holds a province code, that province's districts and the streets used for the
    // address. buildSchool numbers the districts by their position here.
    return {
        {u"27",
         {u"Thành phố Vinh", u"Thị xã Cửa Lò", u"Huyện Diễn Châu", u"Huyện Quỳnh Lưu",
          u"Huyện Yên Thành", u"Huyện Nghi Lộc", u"Huyện Đô Lương", u"Huyện Nam Đàn"},
         {u"Lê Lợi", u"Quang Trung", u"Nguyễn Thị Minh Khai", u"Phong Định Cảng"}},
        {u"26",
         {u"Thành phố Thanh Hoá", u"Thành phố Sầm Sơn", u"Huyện Hoằng Hoá", u"Huyện Quảng Xương",
          u"Huyện Thọ Xuân", u"Thị xã Nghi Sơn", u"Huyện Hậu Lộc"},
         {u"Bà Triệu", u"Lê Lai", u"Trần Phú", u"Hàm Nghi"}},
        {u"01",
         {u"Quận Ba Đình", u"Quận Hoàn Kiếm", u"Quận Đống Đa", u"Quận Cầu Giấy",
          u"Quận Hai Bà Trưng", u"Huyện Đông Anh", u"Huyện Gia Lâm"},
         {u"Kim Mã", u"Thuỵ Khuê", u"Tôn Đức Thắng", u"Nguyễn Khánh Toàn"}},
        {u"24",
         {u"Thành phố Nam Định", u"Huyện Hải Hậu", u"Huyện Giao Thuỷ", u"Huyện Xuân Trường",
          u"Huyện Ý Yên", u"Huyện Nghĩa Hưng"},
         {u"Trần Hưng Đạo", u"Hàn Thuyên", u"Vị Xuyên", u"Điện Biên"}},
        {u"33",
         {u"Thành phố Tam Kỳ", u"Thành phố Hội An", u"Thị xã Điện Bàn", u"Huyện Thăng Bình",
          u"Huyện Duy Xuyên", u"Huyện Núi Thành"},
         {u"Phan Bội Châu", u"Hùng Vương", u"Trần Cao Vân", u"Lý Thường Kiệt"}},
        {u"59",
         {u"Quận Ninh Kiều", u"Quận Bình Thuỷ", u"Quận Cái Răng", u"Quận Ô Môn",
          u"Huyện Phong Điền", u"Huyện Cờ Đỏ"},
         {u"Ba Tháng Hai", u"Mậu Thân", u"Cách Mạng Tháng Tám", u"Nguyễn Văn Cừ"}},
        {u"35",
         {u"Thành phố Quy Nhơn", u"Thị xã An Nhơn", u"Huyện Tuy Phước", u"Huyện Phù Cát",
          u"Huyện Phù Mỹ", u"Thị xã Hoài Nhơn"},
         {u"Nguyễn Huệ", u"Tây Sơn", u"Lê Hồng Phong", u"Ngô Mây"}},
    };
}

QList<QStringView> schoolPatrons()
{
    return QList<QStringView>(std::begin(kPatrons), std::end(kPatrons));
}

// Table order becomes the display order: buildSchool numbers the subjects from 1 in this order.
QList<SubjectInfo> subjects()
{
    return QList<SubjectInfo>(std::begin(kSubjects), std::end(kSubjects));
}

QList<QStringView> teacherSubjectCycle()
{
    return QList<QStringView>(std::begin(kTeacherSubjects), std::end(kTeacherSubjects));
}

} // namespace sampleschool
