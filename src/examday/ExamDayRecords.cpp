/*
 * Turns exmChitietThi rows into grid texts and back. LoadRoomRecords left-joins each room's
 * registrations to their record of the subject, and RowTexts, RowTicked and RowLevel read one
 * loaded row. SaveRecords writes edited rows by pupil code. Levels is the one table that
 * LevelText, LevelOfText, LevelComboList and the save all match against, so a level's index is its
 * stored KyLuat value. SaveRecords checks every entry before it opens its transaction, and inside
 * the transaction each entry tries an update and inserts only when no row changed.
 */
#include "examday/ExamDayRecords.h"

#include "candidates/RoomCandidates.h"
#include "common/LegacyRuntime.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

using namespace Qt::StringLiterals;

namespace examday {

namespace {

// Indexed by the stored KyLuat value. LevelOfText compares trimmed texts against these exactly, so
// changing a spelling here stops grid texts from matching stored levels.
const QString Levels[LevelCount] = {u"Không bị kỷ luật"_s, u"Bị nhắc nhở"_s, u"Lập biên bản"_s, u"Bị trừ điểm"_s};

QString plain(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The bounds check covers LevelOfText's -1 and stored values above 3, which get an empty text
// instead of reading past the table.
QString LevelText(int level)
{
    return level >= 0 && level < LevelCount ? Levels[level] : QString();
}

int LevelOfText(const QString& text)
{
    // The text is trimmed so that padded cell or combo text still matches. Apart from that the
    // match is exact, so a text with an extra character gives -1.
    const QString t = TrimBlanks(text);
    for (int level = 0; level < LevelCount; ++level)
        if (t == Levels[level])
            return level;
    return -1;
}

QString LevelComboList()
{
    QStringList texts;
    for (const QString& t : Levels)
        texts << t;
    // The texts keep level order, so drop-down item n is level n.
    return texts.join(u'|');
}

QColor LevelColor(int level)
{
    switch (level) {
    case 1: return QColor(192, 255, 255);
    // Level 2 follows the application palette, so its colour can change with the desktop theme,
    // unlike the fixed colours of levels 1 and 3.
    case 2: return QGuiApplication::palette().color(QPalette::ToolTipBase);
    case 3: return QColor(255, 192, 192);
    default: return QColor();
    }
}

QColor EditedRowColor(bool sat, const QString& levelText)
{
    // An unticked row takes normal colours whatever its level text. A ticked row with an unknown
    // text gets LevelColor(-1), which is also invalid.
    return sat ? LevelColor(LevelOfText(levelText)) : QColor();
}

QList<Group> LoadGroups(const db::Connection& connection)
{
    return ReadExamGroupList(connection);
}

QList<Subject> LoadSubjects(const db::Connection& connection, const QString& groupCode)
{
    QList<Subject> subjects;
    // The inner join drops group entries whose MaMon is missing from mDSMonhoc, and equal STTMon
    // values are ordered by code. Column 1 becomes Subject.code untrimmed and column 0 the trimmed
    // name.
    db::Statement read(connection,
                       u"SELECT m.Tenmon, p.MaMon FROM exmPhanNhomMon p, mDSMonhoc m "
                       u"WHERE p.MaNhom = ? AND p.MaMon = m.Mamon ORDER BY m.STTMon, p.MaMon"_s);
    read.bind(1, TrimBlanks(groupCode));
    while (read.step())
        subjects.append({plain(read.value(1)), TrimBlanks(plain(read.value(0)))});
    return subjects;
}

QList<qint64> LoadRooms(const db::Connection& connection, const QString& groupCode)
{
    return roomcandidates::LoadRooms(connection, groupCode);
}

QList<CandidateRecord> LoadRoomRecords(const db::Connection& connection, const QString& groupCode,
                                       const QString& subjectCode, qint64 room)
{
    QList<CandidateRecord> rows;
    // Column 5 separates candidates without a record of the subject from records whose columns are
    // all Null. The subject's placeholder sits in the ON clause, so it is bound first.
    db::Statement read(connection,
                       u"SELECT k.MaHocSinh, k.Hoten, k.Ngaysinh, k.Gioitinh, k.SBD, c.MaHocSinh IS NOT NULL, "
                       u"c.DaThi, c.KyLuat, c.SoToThi, c.Notes "
                       u"FROM exmDangKyThi k LEFT JOIN exmChitietThi c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = ? "
                       u"WHERE k.MaNhom = ? AND k.PhongThi = ? ORDER BY k.SBDIndex, k.SBD, k.MaHocSinh"_s);
    read.bind(1, subjectCode);
    read.bind(2, groupCode);
    read.bind(3, room);
    while (read.step())
        rows.append({.pupilCode = plain(read.value(0)),
                     .name = read.value(1),
                     .birthDate = read.value(2),
                     .gender = read.value(3),
                     .number = read.value(4),
                     .hasRecord = read.value(5).toLongLong() != 0,
                     .sat = read.value(6),
                     .level = read.value(7),
                     .sheets = read.value(8),
                     .notes = read.value(9)});
    return rows;
}

QStringList RowTexts(const CandidateRecord& c, int position, int charset)
{
    roomcandidates::Candidate candidate;
    candidate.pupilCode = c.pupilCode;
    candidate.name = c.name;
    candidate.birthDate = c.birthDate;
    candidate.gender = c.gender;
    candidate.number = c.number;
    // The first five cells come from the room-candidate list's RowTexts, so name, date, gender and
    // number look the same in both windows.
    const QStringList shown = roomcandidates::RowTexts(candidate, position, charset);
    QStringList cells(ColumnCount);
    for (int col : {ColStt, ColName, ColBirth, ColGender, ColNumber})
        cells[col] = shown.at(col);
    if (c.hasRecord) {
        bool ok = false;
        // A Null or non-numeric KyLuat leaves ok false and an empty cell, and a number outside
        // 0..3 also shows nothing through LevelText. For example, KyLuat 2 shows level 2's text
        // and KyLuat 7 shows nothing.
        const int level = c.level.isNull() ? -1 : c.level.toInt(&ok);
        cells[ColLevel] = ok ? LevelText(level) : QString();
        cells[ColSheets] = plain(c.sheets);
        cells[ColNotes] = c.notes.isNull() ? QString() : VietTextHelper::decode(c.notes.toString(), charset);
    }
    return cells;
}

bool RowTicked(const CandidateRecord& c)
{
    // A Null DaThi counts as unticked before IsTrue sees it.
    return c.hasRecord && !c.sat.isNull() && IsTrue(c.sat);
}

int RowLevel(const CandidateRecord& c)
{
    if (!c.hasRecord || c.level.isNull())
        return -1;
    bool ok = false;
    const int level = c.level.toInt(&ok);
    // Level 0 counts as none, like unknown numbers, so only levels 1..3 colour a loaded row. For
    // example, KyLuat 3 gives 3, while KyLuat 0 or 9 gives -1.
    return ok && level >= 1 && level < LevelCount ? level : -1;
}

TickTexts TextsForTick(bool sat)
{
    // Unticking empties both texts, and the save then stores the empty level as Null.
    return sat ? TickTexts{LevelText(0), u"1"_s} : TickTexts{};
}

int QuickEntryDigit(int keyCode)
{
    // For example, key code 53 gives 5, and so does numeric-pad code 101.
    if (keyCode >= 48 && keyCode <= 57)
        return keyCode - 48;
    if (keyCode >= 96 && keyCode <= 105)
        return keyCode - 96;
    return -1;
}

int QuickEntryNextRow(int row, int rows)
{
    // Any row at or past `rows` stays where it is.
    return row < rows ? row + 1 : row;
}

namespace {

// The sheet count a text stores: its whole number, 0 for a text that is no
// number; none for a number no record takes (below 0 or above MaxSheets, of
// any length).
std::optional<int> sheetCount(const QString& text)
{
    const QString t = TrimBlanks(text);
    // The sign is skipped only for the digit scan; toLongLong still sees it. So "-3" reaches the
    // range check and is refused, while "+5" gives 5.
    qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    const qsizetype firstDigit = i;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9')
        ++i;
    // An empty text, a lone sign, or any non-digit after the digits (for example "3a" or "2.5") is
    // stored as 0 rather than refused.
    if (i == firstDigit || i != t.size())
        return 0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // A digit run too long for qlonglong fails toLongLong and is refused like an out-of-range
    // count. For example, "100" gives none and "99" gives 99.
    if (!ok || n < 0 || n > MaxSheets)
        return std::nullopt;
    return int(n);
}

} // namespace

SaveResult SaveRecords(const db::Connection& connection, const QString& subjectCode, const QList<RecordEntry>& entries,
                       int charset)
{
    // The three checks run in turn and the first failure decides the result, so a list with both a
    // blank code and a bad count reports MissingCode.
    if (entries.isEmpty())
        return SaveResult::NoCandidates;
    for (const RecordEntry& e : entries)
        if (TrimBlanks(e.pupilCode).isEmpty())
            return SaveResult::MissingCode;
    for (const RecordEntry& e : entries)
        if (!sheetCount(e.sheets))
            return SaveResult::BadSheets;

    db::Transaction transaction(connection);
    // The level is written when the text names one or is empty (Null: no
    // level), and left as stored for any other text.
    db::Statement update(connection,
                         u"UPDATE exmChitietThi SET DaThi = ?1, SoToThi = ?2, Notes = ?3, "
                         u"KyLuat = CASE WHEN ?4 THEN ?5 ELSE KyLuat END "
                         u"WHERE MaMon = ?6 AND MaHocSinh = ?7"_s);
    // It uses the same numbered parameters as the update, so one values array binds both
    // statements. A new record gets level 0 for a text that names no level, and Null for an empty
    // text.
    db::Statement insert(connection,
                         u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, SoToThi, Notes, KyLuat) "
                         u"VALUES (?6, ?7, ?1, ?2, ?3, CASE WHEN ?4 THEN ?5 ELSE 0 END)"_s);
    for (const RecordEntry& e : entries) {
        const QString levelText = TrimBlanks(e.level);
        const int level = LevelOfText(levelText);
        // For example, level 1's text writes 1, an empty text writes Null, and an unknown text
        // keeps the stored KyLuat.
        const bool writeLevel = level >= 0 || levelText.isEmpty();
        // Dereferencing is sound because the check above refused every entry whose count gave
        // none.
        const int sheets = *sheetCount(e.sheets);
        const QString notes = TrimBlanks(e.notes);
        // Index i binds to parameter i + 1. DaThi stores -1 for ticked and 0 otherwise. Notes go
        // back into the data character set, and empty notes become Null.
        const QVariant values[] = {
            QVariant(e.sat ? -1 : 0),
            QVariant(sheets),
            notes.isEmpty() ? QVariant() : QVariant(VietTextHelper::encode(notes, charset)),
            QVariant(writeLevel ? 1 : 0),
            level >= 0 ? QVariant(level) : QVariant(),
            QVariant(subjectCode),
            QVariant(e.pupilCode),
        };
        for (int i = 0; i < 7; ++i)
            update.bind(i + 1, values[i]);
        const int changed = update.execute();
        // The reset lets the same prepared statement be bound again for the next entry.
        update.reset();
        // No changed row means no record exists for this subject and pupil, so the same values are
        // inserted.
        if (changed == 0) {
            for (int i = 0; i < 7; ++i)
                insert.bind(i + 1, values[i]);
            insert.execute();
            insert.reset();
        }
    }
    // The commit is reached only after every entry has been written.
    transaction.commit();
    return SaveResult::Saved;
}

} // namespace examday
