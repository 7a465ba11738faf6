#pragma once
// Pupil codes in the form the program gives them: 12 symbols over the code
// alphabet (0-9 and the letters A to Y without F, J, W), packing 60 bits from
// the left: days from 01/01/1925 to the birth date (16), a gender flag (1),
// the value 1 (6), the number of the family-and-middle name (13) and of the
// given name (9) in a name dictionary, a random number 0..999 (10) and a
// counter raised on clashes (5).
#include "sample-school/SampleData.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

namespace sampleschool {

class PupilCodes
{
public:
    // A code no earlier call has returned.
    QString make(const QString& familyMiddle, const QString& given, const QDate& birth, bool male, Rng& rng);

    // The code of the 60 bits (the low 60 bits of the number).
    static QString encode(quint64 bits);
    static bool isCode(const QString& text);

private:
    static int dictionaryNumber(QHash<QString, int>& dictionary, const QString& name);

    QHash<QString, int> m_familyMiddle;
    QHash<QString, int> m_given;
    QSet<QString> m_used;
};

} // namespace sampleschool
