#pragma once
// Candidate numbers of one exam group: the shape of a number (group symbol,
// exam prefix and the position in the list, optionally zero-padded), the
// width rule, the order of the list, reading the group's candidates and
// storing their numbers. No widgets and no messages: the numbering window
// calls these and reports what happens.
//
// A number is at most 10 characters: [symbol][prefix][position] or
// [prefix][symbol][position], either piece switchable off. The position is
// the candidate's place in the numbered list (1 to N) and is also stored as
// the order index SBDIndex.
//
// Candidate numbers are unique across the exam: storing refuses numbers that
// another registration keeps (another group with the same or no symbol), and
// names the groups. Every value reaches SQL bound; storing runs in one
// transaction with one prepared statement. Errors of the database are thrown
// as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace candidatenumbers {

// The longest candidate number the registrations hold.
inline constexpr int MaxNumberLength = 10;

// The shape chosen in the window.
struct NumberFormat
{
    bool symbolFirst = true; // [GP][PREFIX][AUTO]; false: [PREFIX][GP][AUTO]
    bool withSymbol = true;  // GP
    bool withPrefix = true;  // PREFIX
};

// The caption of the chosen order: "[GP]" and "[PREFIX]" in the order's
// sequence, each only when switched on, then "[AUTO]".
QString FormatPattern(const NumberFormat& format);

// The width of the position part: 0 (no padding) unless a fixed width is
// asked for; the typed width (one digit, empty counts as 0) falls back to 0
// when symbol + width + prefix would pass 10 characters, or when it is
// smaller than the digits of the candidate count. Symbol and prefix count
// here whether or not they are switched on.
int EffectiveWidth(bool fixedWidth, const QString& typedWidth, const QString& symbol, const QString& prefix,
                   qsizetype candidateCount);

// One number: the position text, padded to `width` with leading zeros when
// width > 0 (the last `width` characters), after the symbol and prefix that
// are switched on, in the chosen order.
QString CreatSBD(const QString& position, int width, const NumberFormat& format, const QString& symbol,
                 const QString& prefix);

// The numbers of positions 1 to count.
QStringList NumberList(qsizetype count, int width, const NumberFormat& format, const QString& symbol,
                       const QString& prefix);

// One exam group as the window lists it (text in the data character set).
struct NumberingGroup
{
    QString code;   // MaNhom
    QVariant name;  // TenNhom
    QString symbol; // GP, empty when Null
};

// Every group in the order the table returns them.
QList<NumberingGroup> LoadGroups(const db::Connection& connection);

// The exam's candidate-number prefix; none when exmInfo has no row (a Null
// prefix is empty).
std::optional<QString> ReadPrefix(const db::Connection& connection);

// One candidate of the group as listed.
struct Candidate
{
    QString pupilCode;   // MaHocSinh
    QVariant name;       // Hoten (data character set)
    QVariant nameKey;    // HotenIndex
    QVariant birthDate;  // Ngaysinh
    QVariant gender;     // Gioitinh: non-zero is male
    QVariant number;     // SBD
    QVariant orderIndex; // SBDIndex
};

// The candidates of a group in their stored numbering order (candidates
// without an order index first), then by name key, birth date and gender.
// For pupils of the school (data type 0) the name is the one of the school
// year's pupil list, and a registration whose pupil is missing there is not
// listed; for candidates entered for the exam (data type 1) every
// registration of the group is listed with its own name.
QList<Candidate> LoadCandidates(const db::Connection& connection, const QString& groupCode, int examDataType);

// One key of a sort text.
struct SortKey
{
    enum Field { NameKey, BirthDate, Gender } field = NameKey;
    bool descending = false;
};

// The keys of a sort text as the sort dialog writes it ("hotenindex ,
// ngaysinh , gioitinh DESC "): comma-separated column names (hotenindex,
// ngaysinh, gioitinh, without regard to case), each optionally followed by
// DESC. Unknown words are skipped.
QList<SortKey> ParseSortText(const QString& sortText);

// Orders the candidates by the keys, stably (equal candidates keep their
// order). Blanks (Null) come first when ascending; a gender sorts women
// before men when ascending, so that descending lists men first.
void SortCandidates(QList<Candidate>& candidates, const QList<SortKey>& keys);

// The outcome of storing numbers.
struct StoreResult
{
    enum Status { Stored, Clash, Cancelled } status = Stored;
    // With Clash: the names of the groups whose registrations keep one of
    // the new numbers (data character set), in code order.
    QList<QVariant> clashingGroups;
    int rowsWritten = 0;
};

// Stores the numbers of the group: the candidate pupilCodes[j] gets number
// numbers[j] and order index j + 1. Refused (nothing written) when one of
// the numbers is held, compared as the store's NOCASE compares it (only a-z
// folded), by a registration
// that is not renumbered here (another group's, or one of this group that
// the list leaves out). Registrations of the group that are not in the list
// keep what they had. Refused too, by a db::DbException, when a candidate
// of the list is no longer in the group. One transaction (a savepoint inside
// a running one), whose BEGIN IMMEDIATE takes the write lock before the
// check reads, so no other copy of the program writes in between; one
// prepared statement; progress reported, a cancel rolls back.
StoreResult StoreNumbers(const db::Connection& connection, const QString& groupCode, const QStringList& pupilCodes,
                         const QStringList& numbers);

} // namespace candidatenumbers

Q_DECLARE_TYPEINFO(candidatenumbers::Candidate, Q_RELOCATABLE_TYPE);
