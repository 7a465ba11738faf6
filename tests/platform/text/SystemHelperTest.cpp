#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include "TextTestSupport.h"

using namespace Qt::StringLiterals;
using SystemHelper::NameSortKey;
using SystemHelper::NameSortKeyLength;
using SystemHelper::RegistrationSortKey;
namespace vt = VietTextHelper;

namespace {

// Key of a name written in Unicode, passed in TCVN3 as the callers do.
QString keyOf(const QString& unicodeName)
{
    return NameSortKey(vt::Convert(unicodeName, vt::Unicode, vt::TCVN3));
}

TEST(NameSortKey, OrdersNamesAsAVietnameseReaderDoes)
{
    // Names as the callers pass them: given name first.
    const QString ordered[] = {
        u"An"_s,
        u"An Bình"_s,     // a word break before any letter
        u"An Nguyễn"_s,
        u"Anh"_s,
        u"Ánh Lê"_s,      // letters first: l < t, whatever the tones
        u"Anh Trần"_s,
        u"Ân"_s,          // â after a
        u"Ba"_s,
        u"Bà"_s,          // tones: none, grave, hook, tilde, acute, dot below
        u"Bả"_s,
        u"Bã"_s,
        u"Bá"_s,
        u"Bạ"_s,
        u"Bạch"_s,
        u"Bắc"_s,         // ă after a
        u"Cường"_s,
        u"Dũng"_s,
        u"Dương"_s,       // ư after u
        u"Đào"_s,         // đ after d
        u"Đức"_s,
        u"Êm"_s,          // ê after e
        u"Hà"_s,
        u"Hạnh"_s,
        u"Hoa"_s,
        u"Hòa"_s,
        u"Hóa"_s,
        u"Hồ"_s,          // ô after o
        u"Hợp"_s,         // ơ after ô
        u"Tú"_s,
        u"Tư"_s,
        u"Từ"_s,
        u"Uyên"_s,
        u"Ưng"_s,
        u"Yến"_s,
    };
    for (size_t i = 1; i < std::size(ordered); ++i) {
        const QString a = keyOf(ordered[i - 1]), b = keyOf(ordered[i]);
        SCOPED_TRACE(ordered[i - 1].toStdString() + " < " + ordered[i].toStdString());
        EXPECT_LT(a, b);
        // A column compared without regard to case keeps the same order.
        EXPECT_LT(QString::compare(a, b, Qt::CaseInsensitive), 0);
    }
}

TEST(NameSortKey, IsPrintableAsciiWithoutBlanks)
{
    for (const QString& name : {u"Nguyễn Thị Ánh Tuyết"_s, u"O'Neil-Trần 2"_s, u"Ỷ Ỹ Ỵ Đ"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString key = keyOf(name);
        EXPECT_FALSE(key.isEmpty());
        for (const QChar c : key)
            EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() <= 0x7E) << "code " << int(c.unicode());
    }
    EXPECT_EQ(NameSortKey(QString()), QString());
    EXPECT_EQ(NameSortKey(u"   "_s), QString());
}

TEST(NameSortKey, IsTheSameWhateverTheCaseAndCharacterSet)
{
    for (const QString& name : {u"Tuyết Nguyễn Thị Ánh"_s, u"Ơn Đặng Văn"_s, u"Ưng Hoàng Phúc Ẳ"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString reference = keyOf(name);
        for (const int cs : {vt::TCVN3, vt::VNI, vt::Unicode, vt::VISCII}) {
            const QString stored = vt::encode(name, cs);
            EXPECT_EQ(NameSortKey(vt::Convert(stored, cs, vt::TCVN3)), reference) << "set " << cs;
            EXPECT_EQ(NameSortKey(vt::Convert(stored, cs, vt::TCVN3, true)), reference) << "set " << cs;
        }
        EXPECT_EQ(keyOf(name.toUpper()), reference);
        EXPECT_EQ(keyOf(name.toLower()), reference);
        EXPECT_EQ(keyOf(name.normalized(QString::NormalizationForm_D)), reference);
    }
    // Blanks: a one-word name comes with a trailing blank from the callers.
    EXPECT_EQ(keyOf(u"An "_s), keyOf(u"An"_s));
    EXPECT_EQ(keyOf(u"  Hoa   Lê  Thị "_s), keyOf(u"Hoa Lê Thị"_s));
}

TEST(NameSortKey, CutAt45KeepsTheLettersFirst)
{
    // 43 letters and blanks with many tones; a blank and one more letter make
    // the letters alone fill the key.
    const QString prefix = u"Tôn Nữ Hoàng Phương Khuê Nguyễn Thị Diễm Lệ"_s;
    const QString a = keyOf(prefix + u" A"_s);
    const QString b = keyOf(prefix + u" B"_s);
    EXPECT_EQ(a.size(), NameSortKeyLength);
    EXPECT_EQ(b.size(), NameSortKeyLength);
    EXPECT_LT(a, b);
    EXPECT_LT(keyOf(prefix), a);

    const QString longer = keyOf(prefix + u" Bảo Ngọc Quỳnh Như Trần Thị Hồng"_s);
    EXPECT_EQ(longer.size(), NameSortKeyLength);
    EXPECT_LT(a, longer);
    EXPECT_GT(keyOf(prefix + u" C"_s), longer);

    // Names whose letters are equal still differ by tone while the key has room.
    const QString plain = u"Nguyên Thi Phương Khuê Hoang"_s;
    const QString toned = u"Nguyễn Thị Phương Khuê Hoàng"_s;
    EXPECT_LT(keyOf(plain), keyOf(toned));
    EXPECT_TRUE(keyOf(toned).startsWith(keyOf(plain)));
    EXPECT_LE(keyOf(toned).size(), NameSortKeyLength);
}

} // namespace

TEST(RegistrationSortKey, PutsTheGivenNameFirstInEveryCharacterSet)
{
    const QString an = u"Nguyễn Văn An"_s;
    const QString binh = u"Lê Thị Bình"_s;
    const QString unicodeKey = RegistrationSortKey(an, VietTextHelper::Unicode);
    for (const int charset : {1, 2, 3, 4}) {
        SCOPED_TRACE(charset);
        const QString keyAn = RegistrationSortKey(VietTextHelper::encode(an, charset), charset);
        EXPECT_EQ(keyAn, unicodeKey);
        // By given name An comes before Bình, although Lê comes before Nguyễn.
        EXPECT_LT(keyAn, RegistrationSortKey(VietTextHelper::encode(binh, charset), charset));
        EXPECT_LE(keyAn.size(), SystemHelper::NameSortKeyLength);
    }
}
