#pragma once
// The school-data and exam-period commands apart from their windows: opening
// other school data, backing the working exam up to its archive file, locking
// the exam period, and making an archived exam the working exam.
//
// The commands show their own questions and messages (titled with the
// product name) and reach the main window through the data host (caption,
// menus, login, closing the data). The windows that wrap them are
// frmBackupWaiting (shown while the copy runs) and frmChonKythi (the choice
// of an archive); ExamPeriodWindows.cpp plugs the commands into the main
// window.
//
// An archive is never trusted before it is read back: the lock empties the
// working tables only when the backup was written and the archive holds
// every working row.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// ---------------------------------------------------------------------------
// Archive files

// <DataDir>/Exam<first year>: the folder of the school year's archives.
QString ExamArchiveFolder();
// Whether a running program holds the archive open (its lock marker is live;
// a marker left by a program that is gone does not count).
bool IsArchiveInUse(const QString& archivePath);

// True when the archive at the path holds each archived table that the
// working tables have, with the same columns and as many rows. The archive
// is opened on a connection of its own, read only. Never throws.
bool ArchiveMatchesWorkingTables(const db::Connection& yearConnection, const QString& archivePath);

// Writes the archive (BackupExamData, which reports its own failure) and
// reads it back; an archive that does not hold the working exam whole is
// reported with the backup-failed message. True when the archive is written
// and whole. One piece of long work (common/Progress.h) from the copy to the
// last message; a cancelled copy fails like any other.
bool BackupAndVerify(const db::Connection& yearConnection, const QString& archivePath);

// The message BackupExamData shows when the copy fails.
QString BackupFailedMessage();

// ---------------------------------------------------------------------------
// Back up, lock

enum class BackupOutcome {
    Written,        // the archive holds the working exam
    NoExam,         // no exam loaded: refused with the guard's message
    Declined,       // the user did not agree to overwrite the existing archive
    InUse,          // the existing archive is open in a running program
    CannotReplace,  // the existing archive cannot be replaced (not a file, folder not writable)
    CopyFailed,     // the copy or its read-back failed (reported by the writer)
    Error,          // the folder or the name could not be prepared
};

// Writes the archive at the path and tells whether it is written and whole;
// the program runs BackupAndVerify with the waiting window as its progress.
using ArchiveWriter = std::function<bool(const QString& archivePath)>;

// The back-up command: the exam guard, the child windows closed, the archive
// folder made, the question before an existing archive is overwritten (an
// archive in use is never overwritten), then the writer. An older archive is
// kept until the new one replaces it whole, so a failed backup leaves it as
// it was. Shows every refusal and failure; a written archive shows nothing.
BackupOutcome RunBackupCommand(const ArchiveWriter& writer);

enum class LockOutcome {
    Locked,          // backed up, the working tables emptied, no exam loaded
    NotConfirmed,    // refused by the guard or the user answered no
    BackupMissing,   // the backup did not write a whole archive: the exam is kept
    Failed,          // the tables could not be emptied: the exam is kept
    WindowKept,      // a child window kept itself open: nothing backed up or emptied
};

// The lock: the question, the child windows closed, the back-up command in
// full; only when it wrote the archive and the archive was read back whole
// are the nine exam tables emptied and the stored exam state set to 0, in one
// transaction. Then CurrentExam's code, name, date and stage are cleared,
// ExamDataStatus becomes 0, the caption shows the year file alone and the
// menus are brought up to date. Whenever the backup leaves the exam kept the
// user is told; a child window that keeps itself open (its unsaved work
// kept at its own question) ends the lock at once, with nothing more said.
// Disabling the login (the operators left with the exam) is the caller's.
LockOutcome RunLockCommand(const ArchiveWriter& writer);

// ---------------------------------------------------------------------------
// Opening other school data

// The open command of the main window: asks before it closes the open data
// (a child window that then keeps itself open ends the command, the data
// left open), asks for a school-year file, derives the school file, the folder and the
// school year from its name, then ReOpenData and MoDLNamHoc. `owner` owns the
// file dialog.
void OpenOtherSchoolData(QWidget* owner);

// ---------------------------------------------------------------------------
// Opening an archived exam

// What the opening dialog shows of an outside archive.
struct ExternalArchiveInfo
{
    bool knowsSchoolYear = false;   // exmInfo has a Nienkhoa column
    QVariant examDate;              // of the row of the open school year
    QVariant objective;
};

enum class ExternalArchiveCheck {
    Ok,
    Damaged,          // does not open as a database
    NewerVersion,     // data version above the program's
    OtherSchoolYear,  // exmInfo knows school years, none is the open one
    Unreadable,       // the exmInfo query failed
    NoExam,           // no exmInfo, or no exam in it
};

// Tests an archive chosen outside the year's exam folder on a connection of
// its own (closed again): it must open, its data version must not exceed
// DataVersion, its exmInfo must hold an exam and, when it knows the school
// year, a row of `schoolYear`. Shows no message.
ExternalArchiveCheck CheckExternalArchive(const QString& path, const QString& schoolYear,
                                          ExternalArchiveInfo* info = nullptr);
// The refusal message of a check result (empty for Ok and Unreadable).
QString ExternalArchiveMessage(ExternalArchiveCheck check);

// Whether the archive brings operators of its own (an exmUsers table with at
// least one row). An archive that cannot be read counts as bringing them.
bool ArchiveBringsOperators(const QString& path);

enum class OpenArchiveOutcome {
    Opened,               // the exam is the working exam, ExamDataStatus 1
    NeedsAdministrator,   // an outside archive with operators, opened by a non-administrator
    ImportFailed,         // reported by the import; the working tables as they were
    OperatorCheckFailed,  // the operator query failed; the working tables emptied again
    LoginRefused,         // the operator is not one of the exam's and the login was refused
    NoExam,               // the archive held no exam, or it could not be loaded
};

// The message that refuses an outside archive with operators to a
// non-administrator.
QString AdministratorRequiredMessage();
// The message for an archive that holds no exam.
QString ArchiveWithoutExamMessage();

// Makes the archive at the path the working exam: imports it, finds the
// logged-in operator among its operators (by name and stored password form)
// and takes the operator's level from there; an operator who is not among
// them logs in again through `login` (true when an operator logged in). The
// exam is then loaded into CurrentExam; only when it loaded does
// ExamDataStatus become 1 (also stored) and the caption name the exam. Every
// way that does not open the exam after the import leaves the working tables
// empty and CurrentExam as it was. `outsideFile`: the archive was chosen
// outside the year's exam folder; when it brings operators of its own only an
// administrator may open it.
OpenArchiveOutcome OpenArchivedExam(const QString& path, bool outsideFile, const std::function<bool()>& login);
