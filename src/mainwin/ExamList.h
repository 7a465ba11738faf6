#pragma once
// The exams of the school year (exmList) and their archive files, apart from
// the exam-list window: reading the list, deleting an exam with its archive,
// and opening an archive to show its exam's settings.
//
// An archive that a running program holds open (a live lock marker) is
// neither deleted nor opened; a marker left behind by a program that is gone
// does not count.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

// One row of exmList as the list shows it.
struct ListedExam
{
    QString storedCode;   // ExamCode as stored (data character set): the key of the row and the archive's name
    QString code;         // the texts decoded for display
    QString name;
    QString date;         // "dd/MM/yyyy", empty when there is none
    QString notes;        // empty when Null
};

// The exams of exmList in the order they were recorded, texts decoded from
// the data character set. Throws db::DbException.
QList<ListedExam> ReadExamList(const db::Connection& yearConnection, int charset);

enum class ExamDeletion {
    Deleted,      // the archive and the list row are gone
    WasMissing,   // there was no archive: the list row is gone, and the user was told
    InUse,        // the archive is open in a running program: nothing deleted
    NotDeleted,   // the archive could not be deleted: nothing deleted
};

// Deletes the exam's archive and its exmList row together: the archive is
// first moved aside, the row deleted in a transaction, and only then is the
// archive removed; when the row cannot be deleted the archive is put back
// and the database error is thrown (db::DbException). Refusals and a missing
// archive are told to the user; `shownCode` names the exam in the messages.
ExamDeletion DeleteListedExam(const db::Connection& yearConnection, const QString& storedCode,
                              const QString& shownCode);

// Opens the exam's archive read only on `archive` and its exmInfo row into
// `rsInfo`; true when rsInfo is open (possibly without a row). A missing
// archive, one in use, a damaged file and a failed query are told to the
// user; then `archive` is closed and rsInfo is none.
bool OpenArchivedExamInfo(const QString& storedCode, const QString& shownCode, db::Connection& archive,
                          RecordsetPtr& rsInfo);

// The messages of the list.
QString ArchiveInUseMessage(const QString& shownCode);
QString ArchiveWasMissingMessage(const QString& shownCode);
