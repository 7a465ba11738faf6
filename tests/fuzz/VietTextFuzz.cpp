// Text in the school's character sets: stored bytes and typed text of any
// kind go through every conversion; the promises the helpers make hold.
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool isLegacy(int charset)
{
    return charset == VietTextHelper::TCVN3 || charset == VietTextHelper::VNI || charset == VietTextHelper::VISCII;
}

bool oneCharPerByte(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the two character sets (0 to 5, the codes around the
    // four valid ones too) and the upper-case option.
    const int from = data[0] % 6;
    const int to = (data[0] / 6) % 6;
    const bool upper = (data[0] & 0x80) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    // Stored legacy text is one QChar per byte; Unicode arrives as UTF-8.
    const QString stored = isLegacy(from) ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
    const QString typed = QString::fromUtf8(bytes, length);

    const QString decoded = VietTextHelper::decode(stored, from);
    const QString encoded = VietTextHelper::encode(typed, to);
    if (isLegacy(to))
        check(oneCharPerByte(encoded));
    const QString converted = VietTextHelper::Convert(stored, from, to, upper);
    if (isLegacy(to) && VietTextHelper::isValidCharset(from))
        check(oneCharPerByte(converted));
    VietTextHelper::ToUpper(stored, from);
    VietTextHelper::ToLower(stored, from);
    VietTextHelper::NormalizeInput(typed, to);
    VietTextHelper::FormatCaption(stored, from);
    VietTextHelper::GivenName(decoded);
    VietTextHelper::FamilyMiddleName(decoded);

    // the password transform keeps the length and is its own inverse
    const QString password = VietTextHelper::EncodePassword(stored);
    check(password.size() == stored.size());
    check(VietTextHelper::EncodePassword(password) == stored);

    // the sort key: at most 45 characters of printable ASCII, no blank, no capital
    const QString key = SystemHelper::NameSortKey(VietTextHelper::encode(decoded, VietTextHelper::TCVN3));
    check(key.size() <= SystemHelper::NameSortKeyLength);
    for (const QChar c : key)
        check(c.unicode() > 0x20 && c.unicode() < 0x7F && !(c >= u'A' && c <= u'Z'));
    return 0;
}
