#pragma once
// Fixture of the group mark sheet's tests: the overall summary's school with
// two classes, and group 07 in rooms 3, 7 and 12 (not numbered 1..n):
//
//   room 3:  P3 10Z1 "Nguyễn Văn Cường" seat 1, S1 9, S2 Null mark
//   room 7:  P2 10Z1 "Trần Thị Bình" seat 1, S1 6.25;
//            P1 10Z2 "Lê Văn An" seat 2, S1 7.3, S2 8
//   room 12: T1, a candidate entered by hand (in no pupil list), seat 1, S2 5.5
//
// and the groups of the refusals: 08 a candidate without a room, 09 one in
// room 0, 10 no subject, 11 no candidate, 12 no mark.
#include "OverallSummaryFixture.h"

namespace testsupport {

class GroupMarkSheetFixture : public OverallSummaryFixture
{
protected:
    void SetUp() override
    {
        OverallSummaryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : {"10Z1", "10Z2"})
            YearConnection.execute(u"INSERT INTO mDSLophoc (Tenlop) VALUES (?)"_s, {QString::fromLatin1(name)});
    }

    void addPupil(const QString& code, const QString& name, const QString& nameIndex, const QString& className,
                  const QString& born, bool male)
    {
        YearConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, HotenIndex, Tenlop) VALUES (?, ?, ?, ?)"_s,
                               {code, name, nameIndex, className});
        SchoolConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Ngaysinh, Gioitinh) VALUES (?, ?, ?, ?)"_s,
                                 {code, name, born, male ? -1 : 0});
    }
    // A registration; the name, birth date and gender are the registration's
    // own (a pupil's are read from the pupil lists).
    void register_(const QString& code, const QString& group, const QVariant& room, const QVariant& seat,
                   const QString& number, const QVariant& name = {}, const QVariant& born = {},
                   const QVariant& male = {})
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, PhongThi, SttPhongThi, SBD, Hoten, "
                               u"Ngaysinh, Gioitinh) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                               {code, group, room, seat, number, name, born, male});
    }

    void fillSheet()
    {
        addGroup(u"07"_s, u"Khối 10"_s);
        addSubject(u"07"_s, u"S2"_s, 1);
        addSubject(u"07"_s, u"S1"_s, 1);
        addPupil(u"P1"_s, u"Lê Văn An"_s, u"an#le#van"_s, u"10Z2"_s, u"2010-03-05"_s, true);
        addPupil(u"P2"_s, u"Trần Thị Bình"_s, u"binh#tran#thi"_s, u"10Z1"_s, u"2010-07-20"_s, false);
        addPupil(u"P3"_s, u"Nguyễn Văn Cường"_s, u"cuong#nguyen#van"_s, u"10Z1"_s, u"2009-11-02"_s, true);
        register_(u"P1"_s, u"07"_s, 7, 2, u"0702"_s);
        register_(u"P2"_s, u"07"_s, 7, 1, u"0701"_s);
        register_(u"P3"_s, u"07"_s, 3, 1, u"0301"_s);
        register_(u"T1"_s, u"07"_s, 12, 1, u"1201"_s, u"Phạm Thu Dung"_s, u"2010-12-31"_s, 0);
        addMark(u"P1"_s, u"S1"_s, 7.3);
        addMark(u"P1"_s, u"S2"_s, 8);
        addMark(u"P2"_s, u"S1"_s, 6.25);
        addMark(u"P3"_s, u"S1"_s, 9);
        addMark(u"P3"_s, u"S2"_s, QVariant());
        addMark(u"T1"_s, u"S2"_s, 5.5);

        for (const char* g : {"08", "09", "10", "11", "12"})
            addGroup(QString::fromLatin1(g), u"Nhóm "_s + QString::fromLatin1(g));
        for (const char* g : {"08", "09", "11", "12"})
            addSubject(QString::fromLatin1(g), u"S1"_s, 1);
        register_(u"R8"_s, u"08"_s, QVariant(), QVariant(), u"1"_s, u"X"_s);
        register_(u"R9"_s, u"09"_s, 0, 1, u"2"_s, u"X"_s);
        addMark(u"R9"_s, u"S1"_s, 5);
        register_(u"R10"_s, u"10"_s, 1, 1, u"3"_s, u"X"_s);
        register_(u"R12"_s, u"12"_s, 1, 1, u"4"_s, u"X"_s);
    }
};

} // namespace testsupport
