/*
 * Numbers each family-and-middle name and each given name from 1, in the order they are first seen
 * and ignoring case. It puts those numbers and the birth day into the program's code fields and
 * lets the program's encoder turn them into text. A set of the codes already returned keeps each
 * code from make distinct within one PupilCodes object.
 */
#include "sample-school/PupilCodes.h"

#include "data/PupilCodes.h"

#include <algorithm>

namespace sampleschool {

int PupilCodes::dictionaryNumber(QHash<QString, int>& dictionary, const QString& name)
{
    const QString key = name.toLower();
    auto it = dictionary.constFind(key);
    // An unseen name gets the dictionary's size plus one. The first name is 1 and the second is 2,
    // and "An" and "an" share one number.
    if (it == dictionary.cend())
        it = dictionary.insert(key, int(dictionary.size()) + 1);
    return it.value();
}

QString PupilCodes::encode(quint64 bits)
{
    // Only the low 60 bits are kept. They are written as 60 binary digits, left-padded with zeros,
    // before conversion.
    return BitsToCode(PadLeftZeros(ToBinaryString(bits & ((quint64(1) << 60) - 1)), 60));
}

bool PupilCodes::isCode(const QString& text)
{
    const QString alphabet = CodeAlphabet();
    return text.size() == 12
           && std::all_of(text.cbegin(), text.cend(), [&alphabet](QChar c) { return alphabet.contains(c); });
}

QString PupilCodes::make(const QString& familyMiddle, const QString& given, const QDate& birth, bool male, Rng& rng)
{
    StudentCodeFields fields;
    // The birth day counts from the program's code epoch, and only its low 16 bits are kept.
    fields.days = quint32(StudentCodeEpoch().daysTo(birth)) & 0xFFFF;
    fields.flag = male;
    fields.value = 1;
    fields.familyMiddleNumber = quint32(dictionaryNumber(m_familyMiddle, familyMiddle));
    fields.givenNumber = quint32(dictionaryNumber(m_given, given));
    // One random number from 0 to 999, tried with counters 0 to 31, gives 32 candidates. When all
    // of them are taken, a new random number is drawn.
    for (;;) {
        fields.randomNumber = quint32(rng.below(1000));
        for (fields.counter = 0; fields.counter < 32; ++fields.counter) {
            const QString code = EncodeStudentCode(fields);
            if (!m_used.contains(code)) {
                m_used.insert(code);
                return code;
            }
        }
    }
}

} // namespace sampleschool
