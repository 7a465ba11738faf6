#pragma once
// The school's settings loaded from its sysVars table. Owned by the settings
// loader; read by every window (DataFont lives in common/DataFont.h).
#include "platform/text/VietTextHelper.h"

#include <QString>

struct LetterGrade
{
    QString inputKey;  // key typed for the grade: one character
    QString display;   // text shown for it (data character set, as stored)
    int markValue = 0; // mark stored for it (0..255)

    // The character code of the input key (0 when there is none).
    int keyCode() const { return inputKey.isEmpty() ? 0 : inputKey.at(0).unicode(); }
};

// The four letter grades in the order A, B, C, G, with their defaults.
struct LetterGradeSet
{
    LetterGrade A{QStringLiteral("A"), QStringLiteral("K"), 7};
    LetterGrade B{QStringLiteral("B"), QStringLiteral("D"), 5};
    LetterGrade C{QStringLiteral("C"), QStringLiteral("KD"), 4};
    LetterGrade G{QStringLiteral("G"), QStringLiteral("G"), 9};
};

inline int DataCharset = 3; // 1 TCVN3, 2 VNI, 3 Unicode, 4 VISCII; kept when CHARSET is absent
inline LetterGradeSet LetterGrades;
inline QString SchoolName;   // as stored (data character set)
inline QString ProvinceName; // as stored (data character set)

// The settings back to their state at program start (tests).
// A text as stored, in the data character set, in Unicode for the screen.
inline QString ShownText(const QString& stored)
{
    return VietTextHelper::decode(stored, DataCharset);
}

inline void ResetSchoolSettingsState()
{
    DataCharset = 3;
    LetterGrades = LetterGradeSet();
    SchoolName.clear();
    ProvinceName.clear();
}
