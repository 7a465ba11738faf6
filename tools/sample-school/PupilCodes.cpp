#include "sample-school/PupilCodes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sampleschool {

namespace {

const QString& alphabet()
{
    static const QString symbols = u"0123456789ABCDEGHIKLMNOPQRSTUVXY"_s;
    return symbols;
}

// The leading `width` bits of n: a number that needs more bits keeps its
// most significant ones.
quint64 leadingBits(quint64 n, int width)
{
    while (n >> width)
        n >>= 1;
    return n;
}

} // namespace

int PupilCodes::dictionaryNumber(QHash<QString, int>& dictionary, const QString& name)
{
    const QString key = name.toLower();
    auto it = dictionary.constFind(key);
    if (it == dictionary.cend())
        it = dictionary.insert(key, int(dictionary.size()) + 1);
    return it.value();
}

QString PupilCodes::encode(quint64 bits)
{
    QString code;
    code.reserve(12);
    for (int i = 0; i < 12; ++i)
        code.append(alphabet().at(int((bits >> (55 - 5 * i)) & 31)));
    return code;
}

bool PupilCodes::isCode(const QString& text)
{
    return text.size() == 12
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return alphabet().contains(c); });
}

QString PupilCodes::make(const QString& familyMiddle, const QString& given, const QDate& birth, bool male, Rng& rng)
{
    const quint64 days = quint64(QDate(1925, 1, 1).daysTo(birth)) & 0xFFFF;
    const quint64 family = leadingBits(quint64(dictionaryNumber(m_familyMiddle, familyMiddle)), 13);
    const quint64 givenNumber = leadingBits(quint64(dictionaryNumber(m_given, given)), 9);
    for (;;) {
        const quint64 random = quint64(rng.below(1000));
        const quint64 base = (days << 44) | (quint64(male ? 1 : 0) << 43) | (1ull << 37) | (family << 24)
                             | (givenNumber << 15) | (random << 5);
        for (quint64 counter = 0; counter < 32; ++counter) {
            const QString code = encode(base | counter);
            if (!m_used.contains(code)) {
                m_used.insert(code);
                return code;
            }
        }
    }
}

} // namespace sampleschool
