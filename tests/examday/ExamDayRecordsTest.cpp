// The exam-day records without windows: the chooser's lists, a room's
// candidates with their records in a stable order, the level texts and
// colours, the quick entry, and the one-transaction save that writes every
// candidate shown and refuses rows without their candidate.
#include "examday/ExamDayRecords.h"

#include "ExamDayRecordsFixture.h"
#include "platform/text/VietTextHelper.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace examday;

class ExamDayRecordsTest : public testsupport::ExamDayRecordsFixture
{
protected:
    // The pupil codes in the order returned, so tests can compare ordering.
    static QStringList codes(const QList<CandidateRecord>& rows)
    {
        QStringList out;
        for (const CandidateRecord& r : rows)
            out << r.pupilCode;
        return out;
    }
};

TEST_F(ExamDayRecordsTest, ListsGroupsSubjectsAndRoomsInAStableOrder)
{
    // The groups and the subjects are each added in reverse, yet "01" and "ZT" come back first. ZT
    // also has the lower STTMon (90 against 91).
    addGroup(u"02"_s, u"Khối 7"_s, {u"ZV"_s, u"ZT"_s});
    addGroup(u"01"_s, u"Khối 6"_s);
    const QList<Group> groups = LoadGroups(YearConnection);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).code, u"01"_s);
    EXPECT_EQ(groups.at(1).name, u"Khối 7"_s);
    EXPECT_TRUE(LoadSubjects(YearConnection, u"01"_s).isEmpty());
    const QList<Subject> subjects = LoadSubjects(YearConnection, u"02"_s);
    ASSERT_EQ(subjects.size(), 2);
    EXPECT_EQ(subjects.at(0).code, u"ZT"_s);
    EXPECT_EQ(subjects.at(0).name, u"Toán"_s); // trimmed

    // Rooms ascending, without "no room"; candidates by number index, equal
    // indexes by candidate number, then pupil code.
    addCandidate(u"c"_s, u"02"_s, 3, 2, u"B02"_s);
    addCandidate(u"b"_s, u"02"_s, 3, 1, u"B09"_s);
    // In room 3, indexes 1 sort before index 2. Among the index-1 rows B01 sorts before B09, and
    // the two B01 rows go by code, a before z, which gives a, z, b, c.
    addCandidate(u"a"_s, u"02"_s, 3, 1, u"B01"_s);
    addCandidate(u"z"_s, u"02"_s, 3, 1, u"B01"_s);
    // These three rows are in room 1, in no room and in room 0. Only room 1 is listed alongside 3.
    addCandidate(u"y"_s, u"02"_s, 1, 5, u"A01"_s);
    addCandidate(u"x"_s, u"02"_s, QVariant(), 5, u"A02"_s);
    addCandidate(u"w"_s, u"02"_s, 0, 5, u"A03"_s);
    EXPECT_EQ(LoadRooms(YearConnection, u"02"_s), (QList<qint64>{1, 3}));
    EXPECT_EQ(codes(LoadRoomRecords(YearConnection, u"02"_s, u"ZT"_s, 3)),
              (QStringList{u"a"_s, u"z"_s, u"b"_s, u"c"_s}));
}

TEST_F(ExamDayRecordsTest, RowsShowTheirRecordsAndLevels)
{
    addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s});
    // The padded name is shown trimmed. The birth date 2010-03-04 shows as 04/03/2010, and gender
    // −1 shows as "Nam".
    addCandidate(u"a"_s, u"01"_s, 1, 1, u"A1"_s, u"  Lê Văn An "_s);
    addCandidate(u"b"_s, u"01"_s, 1, 2, u"A2"_s);
    addCandidate(u"c"_s, u"01"_s, 1, 3, u"A3"_s);
    addCandidate(u"d"_s, u"01"_s, 1, 4, u"A4"_s);
    addRecord(u"ZT"_s, u"a"_s, true, 0, 2, u"đến muộn"_s);
    addRecord(u"ZT"_s, u"b"_s, false, 2, 0); // absent, with a level
    addRecord(u"ZT"_s, u"c"_s, true, QVariant(), QVariant());
    addRecord(u"ZV"_s, u"d"_s, true, 3, 4); // another subject only
    // Every registered candidate of the room comes back, including d, whose only record is for
    // another subject.
    const QList<CandidateRecord> rows = LoadRoomRecords(YearConnection, u"01"_s, u"ZT"_s, 1);
    ASSERT_EQ(rows.size(), 4);

    // Column 5 text is always empty, because the tick comes from RowTicked. Level 0 shows its text
    // but RowLevel gives −1, while b's level 2 is returned though b did not sit. A null level or
    // sheet count shows blank; a stored 0 sheets shows "0".
    const struct
    {
        QStringList cells;
        bool ticked;
        int level;
    } expected[] = {
        {{u"1"_s, u"Lê Văn An"_s, u"04/03/2010"_s, u"Nam"_s, u"A1"_s, QString(), u"Không bị kỷ luật"_s, u"2"_s,
          u"đến muộn"_s},
         true,
         -1},
        {{u"2"_s, u"Học sinh"_s, u"04/03/2010"_s, u"Nam"_s, u"A2"_s, QString(), u"Lập biên bản"_s, u"0"_s, QString()},
         false,
         2},
        {{u"3"_s, u"Học sinh"_s, u"04/03/2010"_s, u"Nam"_s, u"A3"_s, QString(), QString(), QString(), QString()},
         true,
         -1},
        {{u"4"_s, u"Học sinh"_s, u"04/03/2010"_s, u"Nam"_s, u"A4"_s, QString(), QString(), QString(), QString()},
         false,
         -1},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowTexts(rows.at(i), i + 1, DataCharset), expected[i].cells);
        EXPECT_EQ(RowTicked(rows.at(i)), expected[i].ticked);
        EXPECT_EQ(RowLevel(rows.at(i)), expected[i].level);
    }
}

TEST_F(ExamDayRecordsTest, LevelTextsAndColours)
{
    // Level 2 takes the application palette's tooltip base colour, so the expected colour is read
    // from the palette and not fixed.
    const QColor tooltip = QGuiApplication::palette().color(QPalette::ToolTipBase);
    const struct
    {
        int level;
        QString text;
        QColor colour;
    } levels[] = {
        {0, u"Không bị kỷ luật"_s, QColor()},
        {1, u"Bị nhắc nhở"_s, QColor(192, 255, 255)},
        {2, u"Lập biên bản"_s, tooltip},
        {3, u"Bị trừ điểm"_s, QColor(255, 192, 192)},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        EXPECT_EQ(LevelText(l.level), l.text);
        // Reading a level back from its text ignores surrounding spaces.
        EXPECT_EQ(LevelOfText(u" "_s + l.text + u" "_s), l.level);
        EXPECT_EQ(LevelColor(l.level), l.colour);
        // A row being edited takes the colour only while ticked.
        EXPECT_EQ(EditedRowColor(true, l.text), l.colour);
        EXPECT_FALSE(EditedRowColor(false, l.text).isValid());
    }
    // Empty text has no level, and level 4 has no colour.
    EXPECT_EQ(LevelOfText(QString()), -1);
    EXPECT_FALSE(LevelColor(4).isValid());
    EXPECT_EQ(LevelComboList(), u"Không bị kỷ luật|Bị nhắc nhở|Lập biên bản|Bị trừ điểm"_s);
    // Ticking fills in level 0 with one sheet; unticking clears both.
    EXPECT_EQ(TextsForTick(true).level, LevelText(0));
    EXPECT_EQ(TextsForTick(true).sheets, u"1"_s);
    EXPECT_TRUE(TextsForTick(false).level.isEmpty() && TextsForTick(false).sheets.isEmpty());
}

TEST_F(ExamDayRecordsTest, QuickEntryTakesDigitsOfBothKeyboardsAndStopsOnTheLastRow)
{
    const struct
    {
        int key;
        int digit;
    } keys[] = {{48, 0},  {50, 2},  {57, 9},  {96, 0},  {105, 9}, {47, -1},
                {58, -1}, {37, -1}, {40, -1}, {13, -1}, {9, -1},  {8, -1}};
    for (const auto& k : keys)
        EXPECT_EQ(QuickEntryDigit(k.key), k.digit) << k.key;
    // The next row advances by one but stays on the last row (3 of 3).
    EXPECT_EQ(QuickEntryNextRow(1, 3), 2);
    EXPECT_EQ(QuickEntryNextRow(3, 3), 3);
}

TEST_F(ExamDayRecordsTest, SavingARoomWritesEveryCandidateEditedOrNot)
{
    addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s});
    for (const QString& c : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s})
        addCandidate(c, u"01"_s, 1, 1, c);
    addCandidate(u"o"_s, u"01"_s, 2, 1, u"o"_s);
    addRecord(u"ZT"_s, u"c"_s, true, 3, 2, u"cũ"_s);   // unticked now: its level is cleared
    addRecord(u"ZT"_s, u"d"_s, true, 2, 2);            // a text of no level: the level stays
    addRecord(u"ZT"_s, u"o"_s, true, 1, 3, u"khác"_s); // another room: untouched
    addRecord(u"ZV"_s, u"a"_s, true, 1, 3);            // another subject: untouched

    // Every candidate shown is saved, edited or not.
    const QList<RecordEntry> entries = {
        {u"a"_s, true, u"Không bị kỷ luật"_s, u"1"_s, QString()},
        {u"b"_s, false, QString(), QString(), QString()}, // never edited: a new record
        {u"c"_s, false, QString(), QString(), u"   "_s},  // unticked, blank note
        {u"d"_s, true, u"???"_s, u"x"_s, u" ghi chú "_s},
        {u"e"_s, true, u" Bị trừ điểm "_s, u"12"_s, QString()},
        {u"f"_s, true, u"Bị nhắc nhở"_s, u" 3 "_s, QString()},
        {u"g"_s, false, u"Lập biên bản"_s, QString(), QString()}, // an absent candidate keeps a level
    };
    // a stores level 0 and one sheet with a null note. b and c store not sat, a null level and 0
    // sheets. A blank note becomes null, replacing c's old "cũ". d's unknown level text keeps 2,
    // while "x" sheets becomes 0 and its note is trimmed. e's padded text gives 3, and f's " 3 "
    // gives 3.
    ASSERT_EQ(SaveRecords(YearConnection, u"ZT"_s, entries, DataCharset), SaveResult::Saved);
    const struct
    {
        QString code;
        QString stored;
    } expected[] = {
        {u"a"_s, u"-1|0|1|-"_s},  {u"b"_s, u"0|-|0|-"_s},  {u"c"_s, u"0|-|0|-"_s}, {u"d"_s, u"-1|2|0|ghi chú"_s},
        {u"e"_s, u"-1|3|12|-"_s}, {u"f"_s, u"-1|1|3|-"_s}, {u"g"_s, u"0|2|0|-"_s},
    };
    for (const auto& e : expected)
        EXPECT_EQ(record(u"ZT"_s, e.code), e.stored) << qPrintable(e.code);
    EXPECT_EQ(record(u"ZT"_s, u"o"_s), u"-1|1|3|khác"_s);
    EXPECT_EQ(record(u"ZV"_s, u"a"_s), u"-1|1|3|-"_s);
    // Nine records: the seven of room 1, plus o and a's ZV record.
    EXPECT_EQ(recordCount(), 9);

    // Saving again writes the same values and adds nothing.
    ASSERT_EQ(SaveRecords(YearConnection, u"ZT"_s, entries, DataCharset), SaveResult::Saved);
    EXPECT_EQ(recordCount(), 9);
    EXPECT_EQ(record(u"ZT"_s, u"e"_s), u"-1|3|12|-"_s);

    // Notes are stored in the data character set.
    ASSERT_EQ(SaveRecords(YearConnection, u"ZT"_s, {{u"a"_s, true, QString(), u"1"_s, u"Vắng mặt"_s}}, 1),
              SaveResult::Saved);
    EXPECT_EQ(record(u"ZT"_s, u"a"_s), u"-1|-|1|"_s + VietTextHelper::encode(u"Vắng mặt"_s, 1));
}

TEST_F(ExamDayRecordsTest, ASheetCountNoRecordTakesRefusesTheWholeSave)
{
    addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s});
    addCandidate(u"a"_s, u"01"_s, 1, 1, u"A1"_s);
    addCandidate(u"b"_s, u"01"_s, 1, 2, u"A2"_s);
    addRecord(u"ZT"_s, u"a"_s, true, 1, 2);
    // Counts from 0 to 99 are accepted after trimming, and "+5" gives 5. Text that is not a whole
    // number stores 0. Negatives, 100 and overflowing numbers refuse the save.
    const struct
    {
        QString sheets;
        QString stored; // b's record after the save; "" refused
    } cases[] = {
        {u"0"_s, u"-1|0|0|-"_s},
        {u"99"_s, u"-1|0|99|-"_s},
        {u" 7 "_s, u"-1|0|7|-"_s},
        {u"+5"_s, u"-1|0|5|-"_s},
        {u"x"_s, u"-1|0|0|-"_s},
        {u"2.5"_s, u"-1|0|0|-"_s}, // no number: 0
        {u"-5"_s, QString()},
        {u"-1"_s, QString()},
        {u"100"_s, QString()},
        {u"2147483648"_s, QString()},
        {u"99999999999999999999999"_s, QString()},
    };
    for (const auto& c : cases) {
        const QList<RecordEntry> entries = {
            {u"a"_s, true, u"Không bị kỷ luật"_s, u"3"_s, u"mới"_s},
            {u"b"_s, true, u"Không bị kỷ luật"_s, c.sheets, QString()},
        };
        const SaveResult result = SaveRecords(YearConnection, u"ZT"_s, entries, DataCharset);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(result, SaveResult::BadSheets) << qPrintable(c.sheets);
            // On refusal a keeps its old record (level 1, two sheets, no "mới" note) and b gets
            // none, so nothing of the save is written.
            EXPECT_EQ(record(u"ZT"_s, u"a"_s), u"-1|1|2|-"_s) << qPrintable(c.sheets);
            EXPECT_EQ(record(u"ZT"_s, u"b"_s), u"none"_s) << qPrintable(c.sheets);
        } else {
            EXPECT_EQ(result, SaveResult::Saved) << qPrintable(c.sheets);
            EXPECT_EQ(record(u"ZT"_s, u"b"_s), c.stored) << qPrintable(c.sheets);
        }
        // Each case starts from the same records: b has none, and a's is restored.
        YearConnection.execute(u"DELETE FROM exmChitietThi WHERE MaHocSinh = 'b'"_s);
        YearConnection.execute(
            u"UPDATE exmChitietThi SET KyLuat = 1, SoToThi = 2, Notes = NULL WHERE MaHocSinh = 'a'"_s);
    }
}

TEST_F(ExamDayRecordsTest, ASaveWithoutCandidatesOrWithARowMissingItsCodeWritesNothing)
{
    addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s});
    addCandidate(u"a"_s, u"01"_s, 1, 1, u"A1"_s);
    addCandidate(u"b"_s, u"01"_s, 1, 2, u"A2"_s);
    addRecord(u"ZT"_s, u"a"_s, true, 1, 2);
    // An empty list is refused as NoCandidates.
    EXPECT_EQ(SaveRecords(YearConnection, u"ZT"_s, {}, DataCharset), SaveResult::NoCandidates);
    // The blank code "  " counts as missing, and a's unticked entry before it is not written
    // either.
    EXPECT_EQ(SaveRecords(
                  YearConnection, u"ZT"_s,
                  {{u"a"_s, false, QString(), QString(), QString()}, {u"  "_s, false, QString(), QString(), QString()}},
                  DataCharset),
              SaveResult::MissingCode);
    EXPECT_EQ(record(u"ZT"_s, u"a"_s), u"-1|1|2|-"_s);
    EXPECT_EQ(recordCount(), 1);

    // A failure part-way (a candidate no longer registered) undoes the whole
    // save.
    EXPECT_THROW(SaveRecords(YearConnection, u"ZT"_s,
                             {{u"b"_s, true, QString(), u"1"_s, QString()},
                              {u"a"_s, false, QString(), QString(), QString()},
                              {u"gone"_s, true, QString(), u"1"_s, QString()}},
                             DataCharset),
                 db::DbException);
    EXPECT_EQ(record(u"ZT"_s, u"a"_s), u"-1|1|2|-"_s);
    EXPECT_EQ(record(u"ZT"_s, u"b"_s), u"none"_s);
}
