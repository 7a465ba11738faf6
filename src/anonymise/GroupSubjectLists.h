#pragma once
// The group and subject lists of the bag-coding and anonymisation-code
// windows: each list filled from the exam's groups or a group's subjects with
// their codes as item data, and the chosen entry looked up. Every step shows
// its own message when it fails; the windows keep the chosen codes.
#include "anonymise/PaperBags.h"

#include <QString>

#include <optional>

class QComboBox;

namespace groupsubjectlists {

// Refills the list with the entries, their codes as item data (none for an
// entry without a name), and chooses the first; no entries shows the message
// and keeps the list as it was.
bool Fill(QComboBox* list, const QList<paperbags::Entry>& entries, const QString& emptyMessage);

// The exam's groups into the list; a failed read or no group says so.
bool LoadGroups(QComboBox* list, paperbags::GroupOrder order);
// A group's subjects into the list; a failed read or no subject says so.
bool LoadSubjects(QComboBox* list, const QString& groupCode);

struct ChosenGroup
{
    QString code;
    QString symbol;
};
// The chosen group with its symbol; nothing chosen or a group that is gone
// (or cannot be read) shows "Lỗi ở Function LmaNhom trong <window> !".
std::optional<ChosenGroup> LookUpGroup(const QComboBox* list, const QString& windowName);
// The chosen subject's code; nothing chosen or a subject without a name
// shows "Lỗi ở Function LayMaM trong <window> !".
std::optional<QString> LookUpSubject(const QComboBox* list, const QString& windowName);

} // namespace groupsubjectlists
