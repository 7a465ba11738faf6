#pragma once
// Totalling the marks of an exam group: each candidate of the chosen rooms
// gets the sum of his subject marks, a numerically marked subject weighted by
// its coefficient, a letter-marked one (stored as its grade's mark value)
// added as it is, written into both MarkSum and MarkTotal of his
// registration.
//
// Which subjects count: every subject of the group when the exam's scoring
// type is not 0, only the numerically marked ones (RegulationType 1) when it
// is 0. A subject enters a candidate's total only through his exam-day
// record of it (exmChitietThi): without one the subject is left out. With one:
//   - a mark row counts: its mark, or 0 for a Null mark of a subject he did
//     not sit;
//   - a subject he did not sit and has no mark row for adds nothing;
//   - a subject he sat (DaThi) without a mark, Null or no row at all, means
//     his marks are incomplete: he gets no total.
// A candidate whose marks are incomplete, or who has nothing to total, has
// MarkSum and MarkTotal cleared (Null), so that no stale or partial total is
// left looking complete. Totals are summed in double precision and rounded
// to two decimals before they are stored.
//
// The marks are read first (ComputeTotals), so that the caller can say how
// many candidates will be left without a total before anything is written;
// StoreTotals then opens its one transaction (the write lock, so a second
// copy of the program waits or is refused as busy), reads the marks again
// under it and writes every row, reporting to CurrentProgress() (a cancel
// rolls it back). Group code and rooms reach SQL bound. Errors reach the
// caller as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>
#include <utility>

namespace db {
class Connection;
}

namespace marktotals {

// One subject of the group for one candidate, as the marks query reads it.
struct SubjectMark
{
    int regulationType = 1;  // 1 numeric (weighted), anything else letter marks
    double coefficient = 0;  // a Null coefficient reads as 0, the column's default
    bool hasRecord = false;  // an exam-day record of the subject exists
    bool sat = false;        // that record says the candidate sat it
    bool hasMarkRow = false; // a row of exmDiem exists
    QVariant mark;           // its MarkValue; invalid for Null
};

enum class Outcome {
    Total,          // every counted subject has its mark
    MissingMark,    // a subject he sat has no mark: no total
    NothingToTotal, // no mark row counts (no subject, record or mark): no total
};

struct CandidateResult
{
    Outcome outcome = Outcome::NothingToTotal;
    double total = 0; // rounded to two decimals; 0 unless outcome is Total
};

// The total of one candidate's subjects.
CandidateResult TotalOf(std::span<const SubjectMark> subjects);

// value rounded to two decimals, halves away from zero. value × 100 is first
// taken as the half it lies within a relative 1e-9 of, so that binary
// representation error (1.005 × 100 is 100.49999…) does not move a total
// across a rounding boundary.
double RoundTotal(double value);

// The scoring type of the working exam's exmInfo row (ExamCode neither "sys"
// nor empty).
struct ScoringType
{
    enum State { Value, NoRow, Null } state = NoRow;
    quint8 value = 0;
};
ScoringType ReadScoringType(const db::Connection& connection);

// The exam groups in the store's order: code and name (as stored).
struct Group
{
    QString code;
    QVariant name;
};
QList<Group> LoadGroups(const db::Connection& connection);

// The distinct rooms of the group's registrations that have a room (0
// included), ascending.
QList<qint64> LoadGroupRooms(const db::Connection& connection, const QString& groupCode);

struct CandidateTotal
{
    QString pupilCode;
    qint64 room = 0;
    CandidateResult result;
    qint64 key = 0; // the rowid of his registration
};

// What a run will write for the group's candidates of the given rooms, in
// seat order (room, seat, then the order of registration).
// The state of the database a plan was read in.
using ChangeStamp = db::ChangeStamp;

struct TotalsPlan
{
    QString groupCode;
    QList<qint64> rooms;
    quint8 scoringType = 0;
    std::optional<ChangeStamp> readAt; // set by ComputeTotals
    QList<CandidateTotal> candidates;

    qint64 count(Outcome outcome) const;
};

TotalsPlan ComputeTotals(const db::Connection& connection, const QString& groupCode, const QList<qint64>& rooms,
                         quint8 scoringType);

// Totals the plan's group, rooms and scoring type again under the write lock
// (unless the database provably has not changed since the plan was read)
// and writes each candidate's total into MarkSum and MarkTotal, Null for
// those without one; one transaction, one progress step per candidate.
// False when the user cancelled (nothing written). Refused (db::DbException,
// nothing written) when candidates now lack a mark where the plan, which the
// user was asked about, had none lacking.
bool StoreTotals(const db::Connection& connection, const TotalsPlan& plan);

// The percent read-out of the totaliser's window while totals are written:
// n candidates in all; after each written total `done` of them are written.
// With at least 100 candidates the percent grows by 1 whenever `done` is a
// multiple of n / 100 + 1; with fewer, by 100 / n at each total. The last
// total reads "100%" and completes the read-out. n of 0 divides nothing.
struct PercentReadout
{
    qint64 candidates = 0;
    int percent = 0;
    bool complete = false;

    // After the `done`-th total; returns the text shown ("3%", "100%").
    QString advance(qint64 done);
};

} // namespace marktotals
