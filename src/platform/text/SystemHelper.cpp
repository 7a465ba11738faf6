#include "platform/text/SystemHelper.h"

#include "platform/text/VietTextHelper.h"

namespace SystemHelper {
namespace {

// Layout of a key: one character per letter, digit, other character or word
// break ("primary part"), then, only when some letter carries a tone, the
// separator and one tone digit per letter with the trailing "no tone" digits
// left off. The separator sorts below every primary character, so a name that
// is a prefix of another comes first whatever its tones, and tones decide only
// between names whose primary parts are equal.
//
// Only characters that are not upper-case letters are used, so that a
// column compared without regard to case orders the keys as binary
// comparison does.
constexpr char16_t kSeparator = u'!';
constexpr char16_t kBlank = u'#';
constexpr char16_t kOther = u'$';

// The letters in Vietnamese alphabetical order, the Latin letters Vietnamese
// does not use placed where the Latin alphabet has them:
// a ă â b c d đ e ê f g h i j k l m n o ô ơ p q r s t u ư v w x y z
constexpr char16_t kLetterCodes[] = u":;<=>?@^abcdefghijklmnopqrstuvwxy";
static_assert(sizeof(kLetterCodes) / sizeof(char16_t) == 33 + 1);

enum Modifier { NoModifier, Breve, Circumflex, Horn };

// Position of a letter in the alphabet above; -1 for none.
int letterIndex(char16_t base, Modifier modifier)
{
    switch (base) {
    case u'a': return modifier == Breve ? 1 : modifier == Circumflex ? 2 : 0;
    case u'b': return 3;
    case u'c': return 4;
    case u'd': return 5;
    case u'\u0111': return 6; // đ
    case u'e': return modifier == Circumflex ? 8 : 7;
    case u'f': return 9;
    case u'g': return 10;
    case u'h': return 11;
    case u'i': return 12;
    case u'j': return 13;
    case u'k': return 14;
    case u'l': return 15;
    case u'm': return 16;
    case u'n': return 17;
    case u'o': return modifier == Circumflex ? 19 : modifier == Horn ? 20 : 18;
    case u'p': return 21;
    case u'q': return 22;
    case u'r': return 23;
    case u's': return 24;
    case u't': return 25;
    case u'u': return modifier == Horn ? 27 : 26;
    case u'v': return 28;
    case u'w': return 29;
    case u'x': return 30;
    case u'y': return 31;
    case u'z': return 32;
    default: return -1;
    }
}

// Tones in their sort order: none, grave, hook, tilde, acute, dot below.
char16_t toneDigit(char16_t mark)
{
    switch (mark) {
    case 0x0300: return u'1';
    case 0x0309: return u'2';
    case 0x0303: return u'3';
    case 0x0301: return u'4';
    case 0x0323: return u'5';
    default: return 0;
    }
}

Modifier modifierOf(char16_t mark)
{
    switch (mark) {
    case 0x0306: return Breve;
    case 0x0302: return Circumflex;
    case 0x031B: return Horn;
    default: return NoModifier;
    }
}

} // namespace

QString NameSortKey(const QString& tcvn3Name)
{
    // Lower-casing after reading the bytes makes the capitals TCVN3 has
    // (Ă Â Ê Ô Ơ Ư Đ) and their small letters give the same key; the
    // decomposed form puts each mark after its base letter.
    const QString name = VietTextHelper::decode(tcvn3Name, VietTextHelper::TCVN3)
                             .toLower()
                             .normalized(QString::NormalizationForm_D);

    QString primary;
    QString tones;
    primary.reserve(name.size());
    tones.reserve(name.size());
    bool pendingBlank = false;

    for (qsizetype i = 0; i < name.size();) {
        const QChar c = name.at(i++);
        if (c.isSpace()) {
            pendingBlank = !primary.isEmpty();
            continue;
        }
        // Marks that belong to this character.
        Modifier modifier = NoModifier;
        char16_t tone = u'0';
        while (i < name.size() && name.at(i).isMark()) {
            const char16_t mark = name.at(i++).unicode();
            if (const char16_t t = toneDigit(mark))
                tone = t;
            else if (const Modifier m = modifierOf(mark); m != NoModifier)
                modifier = m;
        }
        if (c.isMark())
            continue; // a mark with no letter before it

        if (pendingBlank)
            primary.append(kBlank);
        pendingBlank = false;

        const int letter = letterIndex(c.unicode(), modifier);
        if (letter >= 0) {
            primary.append(QChar(kLetterCodes[letter]));
            tones.append(QChar(tone));
        } else if (c >= u'0' && c <= u'9') {
            primary.append(c);
        } else {
            primary.append(kOther);
        }
    }

    while (tones.endsWith(u'0'))
        tones.chop(1);
    QString key = primary;
    if (!tones.isEmpty()) {
        key.append(kSeparator);
        key.append(tones);
    }
    key.truncate(NameSortKeyLength);
    if (key.endsWith(kSeparator))
        key.chop(1);
    return key;
}

QString RegistrationSortKey(const QString& storedName, int charset)
{
    const QString reordered
        = VietTextHelper::GivenName(storedName) + u' ' + VietTextHelper::FamilyMiddleName(storedName);
    return NameSortKey(VietTextHelper::Convert(reordered, charset, VietTextHelper::TCVN3)).left(NameSortKeyLength);
}

} // namespace SystemHelper
