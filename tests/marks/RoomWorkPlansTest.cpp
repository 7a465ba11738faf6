// The per-room work reads and writes through indexes: every statement that
// mark entry, the exam-day records, the per-room list and the seat moves run
// for one room is planned without a full scan of the registrations, the
// marks or the exam-day records, the tables that grow with the exam. The
// statements are caught as SQLite runs them, so a changed query is checked
// as it is.
#include "MarkEntryFixture.h"
#include "candidates/CandidateMoves.h"
#include "candidates/RoomCandidates.h"
#include "examday/ExamDayRecords.h"
#include "marks/MarkEntry.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The statements run on a connection while it lives (each text once).
class StatementLog
{
public:
    explicit StatementLog(const db::Connection& connection)
        : m_handle(connection.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    QStringList take()
    {
        QStringList out = m_statements;
        m_statements.clear();
        m_seen.clear();
        return out;
    }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* log = static_cast<StatementLog*>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified();
        if (!sql.startsWith(u"--"_s) && !log->m_seen.contains(sql)) { // "--": a trigger's own statements
            log->m_seen.insert(sql);
            log->m_statements << sql;
        }
        return 0;
    }

    sqlite3* m_handle;
    QStringList m_statements;
    QSet<QString> m_seen;
};

const QStringList GrowingTables = {u"exmDangKyThi"_s, u"exmDiem"_s, u"exmChitietThi"_s};

// The names under which the statement reads the growing tables: the table
// names and their aliases.
QSet<QString> growingNames(const QString& sql)
{
    static const QRegularExpression mention(u"\\b(exmDangKyThi|exmDiem|exmChitietThi)\\b(?:\\s+(?:AS\\s+)?(\\w+))?"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    static const QStringList keywords = {u"ON"_s,  u"WHERE"_s, u"JOIN"_s,  u"LEFT"_s,   u"INNER"_s,
                                         u"SET"_s, u"ORDER"_s, u"GROUP"_s, u"VALUES"_s, u"LIMIT"_s};
    QSet<QString> names;
    for (auto it = mention.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names.insert(m.captured(1).toLower());
        const QString alias = m.captured(2);
        if (!alias.isEmpty() && !keywords.contains(alias, Qt::CaseInsensitive))
            names.insert(alias.toLower());
    }
    return names;
}

struct Plan
{
    QStringList scans;       // full scans of a growing table
    int indexedSearches = 0; // searches of a growing table through an index or key
};

Plan planOf(const QString& sql)
{
    Plan plan;
    const QSet<QString> names = growingNames(sql);
    db::Statement explain(YearConnection, u"EXPLAIN QUERY PLAN "_s + sql);
    while (explain.step()) {
        const QString detail = explain.value(3).toString();
        const QStringList words = detail.split(u' ');
        if (words.size() < 2 || !names.contains(words.at(1).toLower()))
            continue;
        if (words.at(0) == u"SCAN"_s)
            plan.scans << detail;
        else if (words.at(0) == u"SEARCH"_s)
            ++plan.indexedSearches;
    }
    return plan;
}

class RoomWorkPlansTest : public testsupport::MarkEntryFixture
{
protected:
    // Runs `work` and checks the plan of every statement it ran; `reads` of
    // them must search a growing table.
    void expectIndexed(const char* name, const std::function<void()>& work, int reads)
    {
        SCOPED_TRACE(name);
        StatementLog log(YearConnection);
        work();
        const QStringList statements = log.take();
        int searching = 0;
        for (const QString& sql : statements) {
            if (growingNames(sql).isEmpty())
                continue;
            const Plan plan = planOf(sql);
            EXPECT_TRUE(plan.scans.isEmpty())
                << sql.toStdString() << "\n  " << plan.scans.join(u"\n  "_s).toStdString();
            if (plan.indexedSearches > 0)
                ++searching;
        }
        EXPECT_GE(searching, reads) << statements.join(u"\n"_s).toStdString();
    }
};

TEST_F(RoomWorkPlansTest, PerRoomLoadsAndSavesUseIndexes)
{
    using markentry::EntryBy;
    for (const EntryBy by : {EntryBy::Number, EntryBy::Name, EntryBy::Code}) {
        expectIndexed(
            "mark entry",
            [by] {
                ASSERT_EQ(markentry::LoadListing(YearConnection, u"01"_s, u"TOAN"_s, by).refusal,
                          markentry::Refusal::None);
                markentry::MarkChanges changes;
                for (const markentry::Candidate& c : markentry::LoadRoom(YearConnection, u"01"_s, u"TOAN"_s, 1, by)) {
                    changes.setStored(c.pupilCode, c.mark);
                    changes.set(c.pupilCode, c.mark ? std::optional<double>() : std::optional<double>(6.5));
                }
                markentry::SaveMarks(YearConnection, markentry::Subject{u"TOAN"_s, {}, true}, changes, LetterGradeSet());
            },
            3);
    }
    expectIndexed(
        "exam-day records",
        [] {
            ASSERT_EQ(examday::LoadRooms(YearConnection, u"01"_s).size(), 2);
            QList<examday::RecordEntry> entries;
            for (const examday::CandidateRecord& c : examday::LoadRoomRecords(YearConnection, u"01"_s, u"TD"_s, 2))
                entries.append({c.pupilCode, true, examday::LevelText(1), u"3"_s, u"ghi chú"_s});
            ASSERT_EQ(entries.size(), 2);
            YearConnection.execute(u"DELETE FROM exmChitietThi WHERE MaMon = 'TD' AND MaHocSinh = 'HS05'"_s);
            ASSERT_EQ(examday::SaveRecords(YearConnection, u"TD"_s, entries, 0), examday::SaveResult::Saved);
        },
        3);
    expectIndexed(
        "per-room list",
        [] {
            ASSERT_EQ(roomcandidates::LoadRooms(YearConnection, u"01"_s).size(), 2);
            QStringList codes;
            for (const roomcandidates::Candidate& c : roomcandidates::LoadRoom(YearConnection, u"01"_s, 1))
                codes.prepend(c.pupilCode);
            ASSERT_EQ(codes.size(), 4);
            roomcandidates::SaveSeatOrder(YearConnection, codes);
            EXPECT_EQ(roomcandidates::RenumberSeats(YearConnection, u"01"_s, 1), 4);
        },
        3);
    expectIndexed(
        "seat moves",
        [] {
            EXPECT_EQ(candidatemoves::NextSeat(YearConnection, u"01"_s, 2), 3);
            EXPECT_EQ(candidatemoves::MoveToRoom(YearConnection, u"01"_s, 1, 2, {u"HS01"_s, u"HS03"_s}),
                      (QList<int>{3, 4}));
        },
        3);
}

} // namespace
