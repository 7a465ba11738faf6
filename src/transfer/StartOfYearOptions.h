#pragma once
// The options grid of the start-of-year transfer dialog (frmExportDaunam),
// as plain rows, and their check before a transfer: the group has
// candidates, a subject is ticked, and each ticked subject has a coefficient
// (a plain decimal from 0.01 to 10) and a score column of its own.
#include "transfer/StartOfYearTransfer.h"

#include <QList>
#include <QString>

#include <optional>

namespace startofyear {

struct OptionRow
{
    QString code; // MaMon
    QString name; // subject name as shown (Unicode)
    int kind = 1; // RegulationType
    bool ticked = false;
    QString coefficient{}; // as typed
    QString caption{};     // the chosen score column's caption as shown
    QString minimum{};     // the held minimum: a number's text, or empty
    QString target{};      // "N1" to "N5", or empty
};

struct OptionsCheck
{
    std::optional<TransferOptions> options{};
    QString message{}; // mark-up of the first refusal
};

// The transfer the rows stand for, or the first refusal. The minimums are
// those of EffectiveMinimum (conditionsSet: the conditions dialog was saved
// for this group).
OptionsCheck ValidateTransferOptions(const QString& group, const QString& grade, int registrations, double minimumTotal,
                                     const QList<OptionRow>& rows, bool conditionsSet);

} // namespace startofyear
