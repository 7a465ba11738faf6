// The reports read in one pass over a grade's candidates (a subject's mark
// quality, the pass rates and the result categories of the classes), drawn
// through their choosers and again by the print window, over values a
// school's file can hold: stored marks that are no number, however short,
// stop each report with its messages; a pupil code stored as a blob meets
// his records as the store's own joins meet them.
#include "StatisticsQueriesFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonKhoithi.h"
#include "statistics/frmChonMonthi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

struct GradeReport
{
    ReportCode code;
    const char* read;   // the operation whose failure a bad mark shows
    const char* method; // the report's own
};
const GradeReport Reports[] = {
    {ReportCode::SubjectQuality, "GetQualityMarkExam", "PrintBcaoCluongDiemMon"},
    {ReportCode::ClassResultQuality, "GetResultMarkExam", "PrintChatluongThiOfKhoi"},
    {ReportCode::ClassPassQuality, "GetResultMarkExam", "PrintChatluongKqDoKhoi"},
};

class GradePassValues : public testsupport::StatisticsQueriesFixture
{
protected:
    void SetUp() override
    {
        StatisticsQueriesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        RegisterStatisticsWindows();
    }
    void TearDown() override
    {
        if (frmPrint* p = Forms::find<frmPrint>())
            Forms::unload(p);
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        CurrentReportCode = ReportCode::NoReport;
        ResetReportState();
        StatisticsQueriesFixture::TearDown();
    }

    // The report of grade T1 (Toán for a subject's quality) confirmed in its
    // chooser; the print window then holds it.
    void confirm(ReportCode code)
    {
        CurrentReportCode = code;
        if (code == ReportCode::SubjectQuality) {
            frmChonMonthi* s = Forms::get<frmChonMonthi>();
            s->show();
            s->cboMonthi->setCurrentIndex(s->cboMonthi->findText(u"Toán"_s));
            s->cboKhoilop->setCurrentIndex(s->cboKhoilop->findText(u"Khối thử"_s));
            s->cmdChon_Click();
            return;
        }
        frmChonKhoithi::p_ReportType = code == ReportCode::ClassResultQuality ? 4 : 5;
        frmChonKhoithi* g = Forms::get<frmChonKhoithi>();
        g->show();
        g->cboKhoithi->setCurrentIndex(g->cboKhoithi->findText(u"Khối thử"_s));
        g->cmdChon_Click();
    }

    // The report's own table drawn again by the print window, row by row;
    // no row when it left no document.
    QStringList redrawn(ReportCode code)
    {
        EXPECT_TRUE(reports::redraw(code));
        const VPDocument& doc = *Forms::find<frmPrint>()->VP;
        QStringList rows;
        if (doc.PageCount() == 0)
            return rows;
        const vp::TableOut& t = doc.table(1);
        for (int r = 1; r <= t.rows; ++r) {
            QStringList cells;
            for (int c = 1; c <= t.cols; ++c)
                cells << t.cell(r, c).text;
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The report confirmed, drawn again by the print window, closed.
    QStringList drawnAlone(ReportCode code)
    {
        confirm(code);
        const QStringList rows = redrawn(code);
        Forms::unload(Forms::find<frmPrint>());
        return rows;
    }

    void setMark(const char* pupil, const QVariant& mark)
    {
        exec(u"UPDATE exmDiem SET MarkValue = ? WHERE MaHocSinh = ? AND MaMon = 'ZT'"_s,
             {mark, QString::fromLatin1(pupil)});
    }
};

} // namespace

// An empty text, a zero-length blob, a letter: each stops the report with
// the messages of its read and of the report, and so does a letter after an
// empty text in the same grade; a mark row without a value is no mark.
TEST_F(GradePassValues, AStoredMarkThatIsNoNumberStopsTheReport)
{
    const struct
    {
        const char* what;
        QVariant p1, p5; // P1's and P5's Toán (P5 comes later in the pass)
    } bad[] = {
        {"an empty text", QVariant(u""_s), QVariant(10)},
        {"a zero-length blob", QVariant(QByteArray("")), QVariant(10)},
        {"a letter", QVariant(u"v"_s), QVariant(10)},
        {"an empty text, then a letter", QVariant(u""_s), QVariant(u"v"_s)},
        {"a zero-length blob, then an empty text", QVariant(QByteArray("")), QVariant(u""_s)},
    };
    for (const GradeReport& report : Reports) {
        SCOPED_TRACE(report.method);
        confirm(report.code);
        const QStringList drawn = redrawn(report.code);
        ASSERT_FALSE(drawn.isEmpty());
        for (const auto& c : bad) {
            SCOPED_TRACE(c.what);
            YearConnection.execute(u"SAVEPOINT s"_s);
            setMark("P1", c.p1);
            setMark("P5", c.p5);
            messages().expectMessage(u"Function <b>"_s + QString::fromLatin1(report.read) + u"<nb>"_s);
            messages().expectMessage(u"Function <b>"_s + QString::fromLatin1(report.method) + u"<nb>"_s);
            EXPECT_TRUE(redrawn(report.code).isEmpty());
            EXPECT_EQ(messages().pendingExpectations(), 0);
            YearConnection.execute(u"ROLLBACK TO s"_s);
            YearConnection.execute(u"RELEASE s"_s);
        }

        // P1's Toán without a value: no mark, no message; the report drawn.
        YearConnection.execute(u"SAVEPOINT s"_s);
        setMark("P1", QVariant());
        const QStringList withoutMark = redrawn(report.code);
        EXPECT_FALSE(withoutMark.isEmpty());
        EXPECT_NE(withoutMark, drawn);
        EXPECT_EQ(messages().pendingExpectations(), 0);
        YearConnection.execute(u"ROLLBACK TO s"_s);
        YearConnection.execute(u"RELEASE s"_s);
        EXPECT_EQ(redrawn(report.code), drawn);
        Forms::unload(Forms::find<frmPrint>());
    }
}

// Class XE's only candidate sat nothing but the letter-marked ZL: his class
// is listed (his numeric subjects absences) with the same figures whether
// his code is stored as a text or as a blob in every table.
TEST_F(GradePassValues, AClassWhoseOnlySitterHasABlobCodeIsListed)
{
    exec(u"INSERT INTO mDSLophoc (Tenlop) VALUES ('XE')"_s);
    exec(u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES ('T1', 'XE')"_s);
    exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES ('P13', 'HS P13', 'XE')"_s);
    exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi, SBDIndex) VALUES ('P13', 'G1', 'HS', 1, 9)"_s);
    sat(u"P13"_s, u"ZL"_s, true, 9);
    sat(u"P13"_s, u"ZT"_s, false, std::nullopt);

    std::vector<QStringList> asText;
    for (const GradeReport& report : Reports) {
        asText.push_back(drawnAlone(report.code));
        EXPECT_TRUE(asText.back().join(u'\n').contains(u"XE|"_s)) << report.method;
    }

    YearConnection.execute(u"PRAGMA foreign_keys = OFF"_s);
    for (const char* table : {"mDSHocsinh", "exmDangKyThi", "exmChitietThi", "exmDiem"})
        exec(u"UPDATE "_s + QString::fromLatin1(table) + u" SET MaHocSinh = CAST(MaHocSinh AS BLOB) "
                                                          u"WHERE MaHocSinh = 'P13'"_s);
    YearConnection.execute(u"PRAGMA foreign_keys = ON"_s);
    db::Statement blobs(YearConnection,
                        u"SELECT (SELECT COUNT(*) FROM mDSHocsinh WHERE typeof(Mahocsinh) = 'blob') "
                        u"+ (SELECT COUNT(*) FROM exmDangKyThi WHERE typeof(MaHocSinh) = 'blob') "
                        u"+ (SELECT COUNT(*) FROM exmChitietThi WHERE typeof(MaHocSinh) = 'blob') "
                        u"+ (SELECT COUNT(*) FROM exmDiem WHERE typeof(MaHocSinh) = 'blob')"_s);
    ASSERT_TRUE(blobs.step());
    ASSERT_EQ(blobs.integer(0), 5) << "his code a blob in every row";

    for (size_t i = 0; i < std::size(Reports); ++i)
        EXPECT_EQ(drawnAlone(Reports[i].code), asText[i]) << Reports[i].method;
}
