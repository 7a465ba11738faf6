#pragma once
// Pupil codes for the sample school, laid out as the program lays them out
// (data/PupilCodes.h): the sample keeps its own name dictionaries in memory
// and its own record of the codes given, so that a seed always gives the same
// codes, and leaves the encoding to the program's encoder.
#include "sample-school/SampleData.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

namespace sampleschool {

class PupilCodes
{
public:
    // A code no earlier call has returned: the flag is the gender, the value
    // 1, the names numbered in the order they first appear.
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
