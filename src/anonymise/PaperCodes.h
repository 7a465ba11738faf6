#pragma once
// The anonymisation codes of the papers, as the code window (frmNhapPhachBT)
// makes and stores them: one code per candidate and subject.
//
// Automatic mode numbers every bagged paper of a group and subject, room by
// room and seat by seat. Custom mode codes one bag at a time, joining the
// subject code, the bag's index among the group's bags of the subject
// (ascending room) and the paper's position in the bag, cut to 10
// characters. A single paper gets its code like any other.
//
// Papers are always read in an explicit order (room, seat, then candidate
// number and pupil code for equal seats), and the codes are stored against
// the pupil codes read with them, never by position. A save runs in one
// transaction and is refused, writing nothing, when two papers of the group
// and subject would share a code: within the new codes, or with a code stored
// for another candidate of the group who sat the subject (another bag;
// compared trimmed and case-blind). Papers of different groups lie in bags of their
// own, so their codes may repeat. Every value reaches SQL bound. Errors
// reach the caller as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace papercodes {

enum class Layout {
    SubjectFirst, // [Mamon][bag][Auto], its last 10 characters kept
    SubjectLast,  // [bag][Auto][Mamon], its first 10 characters kept
};

// The running number of paper i (1-based) among n: zero-padded to the
// digits of n.
QString Sequence(int i, int n);
// The codes of n papers in automatic mode: Sequence(1, n) .. Sequence(n, n).
QStringList AutomaticCodes(int n);
// The codes of the n papers of bag `bagIndex` (0-based) of `bagCount` bags of
// the subject in custom mode.
QStringList CustomCodes(const QString& subjectCode, int bagIndex, int bagCount, int n, Layout layout);

// A bag of the group and subject: its room and code.
struct Bag
{
    qint64 room = 0;
    QString code;
};
// The group's bags of the subject, ascending room: a bag's index here is its
// bag index in custom codes.
QList<Bag> LoadBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode);

// A listed paper: the candidate's pupil code, candidate number and stored
// code (Null when none).
struct Paper
{
    QString pupilCode;
    QVariant number;
    QVariant code;
};
// A listed paper's pupil code as stored: its bytes (a text's UTF-8, a
// blob's bytes, an integer's digits, a real's eight bytes) and its storage
// class.
struct StoredPupil
{
    qsizetype at = 0; // in SubjectPapers::pupilBytes
    qsizetype size = 0;
    db::Statement::Storage storage = db::Statement::Storage::Text;
};
// The group's papers of a subject as listed for coding.
struct SubjectPapers
{
    QList<Paper> papers;                   // of the candidates who sat in a room that has a bag, by room and seat
    QStringList unbaggedCodes;             // the codes stored for the others who sat (their room has no bag)
    std::optional<db::ChangeStamp> readAt; // the data as it stood when the listing was read
    // What a save of the listing writes with: each paper's pupil code as
    // stored, and the papers in the order of their pupil codes as the key
    // orders them (empty when they were not read in it).
    QByteArray pupilBytes;
    std::vector<StoredPupil> stored;
    std::vector<qsizetype> byPupil;
};
// Every paper of the group's candidates who sat the subject in a room that
// has a bag, by room and seat, with what a save of their codes checks.
SubjectPapers ListSubjectPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode);
// The papers of one bag (given by its room), by seat.
QList<Paper> ListBagPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           qint64 room);

// Stores codes[i] (trimmed) for pupilCodes[i] and the subject, replacing a
// stored code, in one transaction; the pupil code is written as the
// candidate's row holds it (a code stored as a blob as that blob). Returns the codes that two papers of the
// group and subject would then share (given twice, or held by another
// candidate of the group who sat the subject) and writes nothing when there
// are any. The papers are read again under the write lock (BEGIN
// IMMEDIATE): a pupil given whose paper is no longer one of the group's
// bagged papers of the subject throws db::DbException and writes nothing.
// Given the listing of the subject's papers the pupils come from, they are
// not read again while nothing has been written to the data since it was
// read.
QStringList SaveCodes(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                      const QStringList& pupilCodes, const QStringList& codes, const SubjectPapers* listed = nullptr);

} // namespace papercodes
