// report-dump: prints the statistics reports of a school-year file item by
// item, so that two builds of the program can be compared on the same data.
//
//   report-dump <school-year.brx>
//
// For every grade (mDSKhoilop): its results, the pass rates and the result
// categories of its classes, and the mark quality of every subject of the
// school's list in it; for every class (mDSLophoc): its results and its mark
// list. Each document is drawn on a wide landscape page; every table is
// printed cell by cell (empty cells left out), then the running text. A
// report that stops prints the operation whose failure it shows.
//
// Exit codes: 0 printed, 2 bad arguments or a file that does not open.
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "statistics/ClassMarkListReport.h"
#include "statistics/ClassResultReport.h"
#include "statistics/GradeClassReports.h"
#include "statistics/GradeResultReport.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"
#include "statistics/SubjectQualityReport.h"

#include <QApplication>
#include <QTextStream>

#include <exception>
#include <functional>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

QTextStream out(stdout);

void dump(const QString& what, const std::function<void(VPDocument&, double)>& draw)
{
    out << "== " << what << '\n';
    VPDocument doc;
    doc.setOrientation(vp::Landscape);
    doc.setMarginLeft(300);
    doc.setMarginRight(300);
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    try {
        doc.StartDoc();
        draw(doc, W);
        doc.EndDoc();
    } catch (const StatisticsError& e) {
        out << "STOP " << e.operation << '\n';
        return;
    } catch (const PageTooNarrow&) {
        out << "STOP page too narrow\n";
        return;
    } catch (const std::exception& e) {
        out << "STOP " << e.what() << '\n';
        return;
    }
    for (int i = 0; i < doc.tableCount(); ++i) {
        const vp::TableOut& t = doc.table(i);
        out << "table " << i << ' ' << t.rows << 'x' << t.cols << '\n';
        for (int r = 1; r <= t.rows; ++r)
            for (int c = 1; c <= t.cols; ++c)
                if (const QString& text = t.cellText(r, c); !text.isEmpty())
                    out << r << ',' << c << '=' << text << '\n';
    }
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const vp::TextItem& item : doc.page(p).texts)
            if (item.table < 0)
                out << "text " << item.text << '\n';
}

QList<QStringList> rows(const QString& sql)
{
    QList<QStringList> list;
    db::Statement st(YearConnection, sql);
    while (st.step()) {
        QStringList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.value(c).toString();
        list << row;
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the documents measure their texts with the application's fonts
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: report-dump <school-year.brx>\n";
        return 2;
    }
    try {
        YearConnection = db::Connection::open(args.first(), db::Connection::OpenMode::ReadOnly);
    } catch (const std::exception& e) {
        QTextStream(stderr) << "report-dump: " << args.first() << ": " << e.what() << '\n';
        return 2;
    }
    const auto grades = rows(u"SELECT Makhoilop, Tenkhoilop FROM mDSKhoilop ORDER BY Makhoilop"_s);
    const auto subjects = rows(u"SELECT Mamon, Tenmon FROM mDSMonhoc ORDER BY STTMon, Mamon"_s);
    for (const QStringList& g : grades) {
        const QString grade = g[0];
        dump(u"28 grade "_s + grade, [&](VPDocument& d, double W) {
            DrawGradeResults(d, W, ReadGradeResults(YearConnection, grade));
        });
        dump(u"29 grade "_s + grade, [&](VPDocument& d, double W) {
            DrawPassRateTable(d, W, ReadGradeClassFigures(YearConnection, grade, true));
        });
        dump(u"30 grade "_s + grade, [&](VPDocument& d, double W) {
            DrawCategoryTable(d, W, ReadGradeClassFigures(YearConnection, grade, false));
        });
        for (const QStringList& s : subjects) {
            const SubjectGradeChoice choice{{s[0], s[1]}, {g[0], g[1]}};
            dump(u"25 grade "_s + grade + u" subject "_s + s[0], [&](VPDocument& d, double W) {
                DrawSubjectQualityTable(d, W, ReadSubjectQuality(YearConnection, choice));
            });
        }
    }
    for (const QStringList& c : rows(u"SELECT Tenlop FROM mDSLophoc ORDER BY Tenlop"_s)) {
        const QString cls = c[0];
        dump(u"26 class "_s + cls, [&](VPDocument& d, double W) {
            DrawClassResultTable(d, W, ReadClassResult(YearConnection, cls));
        });
        dump(u"27 class "_s + cls, [&](VPDocument& d, double W) {
            DrawClassMarkList(d, W, ReadClassMarkList(YearConnection, cls));
        });
    }
    out.flush();
    return 0;
}
