#pragma once
// Fixture of the grade-book transfer's tests: a small sample school with
// empty exam tables and an empty grade book, and an exam worked out by hand:
//
//   group 01 (subjects TOAN, LY, HOA): p0, p1, p2 pupils who attend; p3 a
//            pupil who left; OUT01 a candidate outside the year list
//   group 02 (subject TOAN): p4
//
//   marks       TOAN   LY     HOA
//   p0          6.49   7.74   9
//   p1          4.5    10     Null (not sat)
//   p2          8      3      -
//   p3 (left)   7      7      -
//   OUT01       7      7      -
//   p4 (02)     5      -      -
//
// The mark kinds are the sample school's (1: 4 whole-mark columns; 2: 4
// columns in halves; 3: 3 columns in quarters; 4: 1 column in quarters, all
// up to 10) and kind 9 with no column.
#include "data/ExamWindowFixture.h"
#include "platform/db/Connection.h"
#include "transfer/GradeBookTransfer.h"

#include <QStringList>
#include <QVariant>

namespace testsupport {

using namespace Qt::StringLiterals;

class GradeBookTransferFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
        for (const char* table :
             {"exmPhach", "exmDiem", "exmChitietThi", "exmDangKyThi", "exmPhanNhomMon", "exmDSnhom"})
            YearConnection.execute(u"DELETE FROM "_s + QString::fromLatin1(table));
        YearConnection.execute(u"DELETE FROM mDiem"_s);
        YearConnection.execute(u"INSERT INTO rPLDiem (Madiem, Tendiem, MaxNumber, MaxValue, Thapphan, Heso) "
                               u"VALUES (9, 'Không cột', 0, 10, 0, 1)"_s);
        db::Statement read(YearConnection, u"SELECT Mahocsinh FROM mDSHocsinh WHERE Khonghoc = 0 ORDER BY Mahocsinh"_s);
        while (read.step() && p.size() < 5)
            p << read.value(0).toString();
        ASSERT_EQ(p.size(), 5);
        YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = -1 WHERE Mahocsinh = ?"_s, {p[3]});
    }

    void addGroup(const QString& code, const QString& name, const QStringList& subjects)
    {
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"_s, {code, name});
        for (const QString& s : subjects)
            YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES (?, ?)"_s, {code, s});
    }

    void addCandidate(const QString& pupil, const QString& group)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES (?, ?, 'HS')"_s,
                               {pupil, group});
    }

    void addMark(const QString& pupil, const QString& subject, const QVariant& mark)
    {
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                               {pupil, subject, mark});
    }

    void addGradeBookMark(const QString& pupil, int kind, const QString& subject, int column, double value,
                          int semester)
    {
        YearConnection.execute(u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                               u"VALUES (?, ?, ?, ?, ?, ?, 3)"_s,
                               {pupil, kind, subject, column, value, semester});
    }

    void fillExam()
    {
        addGroup(u"01"_s, u"Khối 10"_s, {u"TOAN"_s, u"LY"_s, u"HOA"_s});
        addGroup(u"02"_s, u"Khối 11"_s, {u"TOAN"_s});
        for (int i = 0; i < 4; ++i)
            addCandidate(p[i], u"01"_s);
        addCandidate(u"OUT01"_s, u"01"_s);
        addCandidate(p[4], u"02"_s);
        addMark(p[0], u"TOAN"_s, 6.49);
        addMark(p[0], u"LY"_s, 7.74);
        addMark(p[0], u"HOA"_s, 9);
        addMark(p[1], u"TOAN"_s, 4.5);
        addMark(p[1], u"LY"_s, 10);
        addMark(p[1], u"HOA"_s, QVariant());
        addMark(p[2], u"TOAN"_s, 8);
        addMark(p[2], u"LY"_s, 3);
        addMark(p[3], u"TOAN"_s, 7);
        addMark(p[3], u"LY"_s, 7);
        addMark(u"OUT01"_s, u"TOAN"_s, 7);
        addMark(u"OUT01"_s, u"LY"_s, 7);
        addMark(p[4], u"TOAN"_s, 5);
    }

    gradebook::MarkKind kind(qint64 code)
    {
        for (const gradebook::MarkKind& k : gradebook::LoadMarkKinds(YearConnection))
            if (k.code == code)
                return k;
        ADD_FAILURE() << "no mark kind " << code;
        return {};
    }

    // Every row of the grade book, one text each, in key order.
    QStringList gradeBook()
    {
        QStringList rows;
        db::Statement read(YearConnection,
                           u"SELECT mahocsinh, madiem, mamon, hocky, orders, value, type FROM mDiem "
                           u"ORDER BY mahocsinh, madiem, mamon, hocky, orders"_s);
        while (read.step()) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << read.value(c).toString();
            rows << cells.join(u' ');
        }
        return rows;
    }

    // A grade-book row as gradeBook() lists it.
    QString row(const QString& pupil, int kind, const QString& subject, int semester, int column, const QString& value,
                int type = 3) const
    {
        return QStringList{pupil, QString::number(kind), subject, QString::number(semester), QString::number(column),
                           value, QString::number(type)}
            .join(u' ');
    }

    QStringList p; // pupils of the year list who attend (p[3] is then made to have left)
};

} // namespace testsupport
