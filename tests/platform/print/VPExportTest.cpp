// Export of a print document: RTF (read back with a small reader of our own)
// and PDF (read back with pdftotext where the machine has it).
#include "platform/print/VP.h"
#include "platform/print/VPDocument.h"
#include "platform/print/VPRender.h"
#include "platform/print/VPRtfWriter.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

// The visible text of an RTF file: paragraphs and rows end with a line
// break, cells with " | ", tabs stay tabs. Font and colour tables and other
// ignorable destinations are left out.
QString rtfPlainText(const QByteArray& rtf)
{
    QString out;
    // One flag per open group tells whether that group's text is dropped. The bottom entry stands
    // for the text outside all groups and is never popped, so an unmatched '}' cannot empty the
    // stack.
    std::vector<bool> skip{false};
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    int ucSkip = 0;
    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            // A new group starts with its parent's flag, so everything nested inside a skipped
            // destination stays skipped.
            skip.push_back(skip.back());
            ++i;
            continue;
        }
        if (c == '}') {
            if (skip.size() > 1)
                skip.pop_back();
            ++i;
            continue;
        }
        // Raw line breaks carry no text in RTF. Only control words such as \par or \line put line
        // breaks into the result.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (ucSkip > 0)
                --ucSkip;
            else if (!skip.back())
                out += QLatin1Char(c);
            ++i;
            continue;
        }
        // a control symbol or word
        ++i;
        if (i >= n)
            break;
        const char s = rtf.at(i);
        // Escaped backslashes and braces are literal text. This is how the escaped braces of a
        // cell text come back as { and }.
        if (s == '\\' || s == '{' || s == '}') {
            if (!skip.back())
                out += QLatin1Char(s);
            ++i;
            continue;
        }
        // \* marks the current group as an ignorable destination. It hides the rest of that group,
        // including its nested groups.
        if (s == '*') {
            skip.back() = true;
            ++i;
            continue;
        }
        if (s == '\'') {
            // \'hh gives one character from two hex digits, so \'e1 gives U+00E1. The index then
            // moves past the quote and both digits.
            if (!skip.back())
                out += QChar(rtf.mid(i + 1, 2).toInt(nullptr, 16));
            i += 3;
            continue;
        }
        // A control word is a run of letters, then an optional signed number, then at most one
        // space that only delimits it. For example, \cellx600 gives word cellx with param 600.
        // \cell followed by a space gives word cell with param 0, since toInt of an empty array is
        // 0.
        qsizetype j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
            ++j;
        const QByteArray word = rtf.mid(i, j - i);
        qsizetype k = j;
        if (k < n && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k))))) {
            ++k;
            while (k < n && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                ++k;
        }
        const int param = rtf.mid(j, k - j).toInt();
        if (k < n && rtf.at(k) == ' ')
            ++k;
        i = k;
        // These destinations are hidden for the rest of their group. The check comes before the
        // skip test, so the word itself produces no output.
        if (word == "fonttbl" || word == "colortbl" || word == "header" || word == "footer")
            skip.back() = true;
        if (skip.back())
            continue;
        if (word == "par" || word == "row" || word == "line")
            out += u'\n';
        else if (word == "cell")
            out += u" | "_s;
        else if (word == "tab")
            out += u'\t';
        else if (word == "page")
            out += u"<page>\n"_s;
        else if (word == "u") {
            out += QChar(char16_t(param < 0 ? param + 65536 : param));
            ucSkip = 1;
        }
    }
    return out;
}

// A small room list: a heading line, a table with a repeated header row,
// a span across columns, a span across rows, then a second page.
void roomList(VPDocument& doc)
{
    // The margins use four units so that each conversion to twips can be checked: 2.5 cm is 2.5 /
    // 2.54 × 1440 ≈ 1417, 2 cm ≈ 1134, 1 in = 1440 and 72 pt = 72 × 20 = 1440, as the RTF test
    // expects.
    doc.setPaperSize(9);
    doc.setOrientation(Landscape);
    doc.setMarginLeft(u"2.5cm"_s);
    doc.setMarginRight(u"2cm"_s);
    doc.setMarginTop(u"1in"_s);
    doc.setMarginBottom(u"72pt"_s);
    // %d stands for the page number; the PDF test expects it to come out as Trang 1 and Trang 2.
    doc.setHeader(u"Trang %d"_s);
    doc.StartDoc();
    doc.setTextAlign(AlignCenterMiddle);
    doc.setFontBold(true);
    doc.Paragraph(u"DANH SÁCH THÍ SINH DỰ THI"_s);
    doc.setFontBold(false);
    doc.setTableBorder(BorderAll);
    // The inner pen (15) and the outer pens (30) differ so that both widths appear in the RTF, as
    // \brdrw15 and \brdrw30.
    doc.setTablePen(15);
    doc.setTablePenLR(30);
    doc.setTablePenTB(30);
    doc.StartTable();
    // Cells are addressed by row and column counted from 1. As the ColWidth and RowIsHeader calls
    // below use them, column 0 stands for a whole row and row 0 for a whole column.
    doc.setTableCell(TableRows, 4);
    doc.setTableCell(TableCols, 3);
    doc.setTableCell(ColWidth, 0, 1, 600);
    doc.setTableCell(ColWidth, 0, 2, 3000);
    doc.setTableCell(ColWidth, 0, 3, 1500);
    doc.setTableCell(RowIsHeader, 1, 0, true);
    doc.setTableCell(CellFontBold, 1, 0, true);
    doc.setTableCell(CellText, 1, 1, u"STT"_s);
    doc.setTableCell(CellText, 1, 2, u"Họ và tên"_s);
    // The braces must be escaped in the RTF and come back unchanged through the reader.
    doc.setTableCell(CellText, 1, 3, u"Ghi chú {x}"_s);
    doc.setTableCell(CellText, 2, 1, u"1"_s);
    doc.setTableCell(CellText, 2, 2, u"Nguyễn Văn Ánh"_s);
    // Column 3 of rows 2 and 3 becomes one merged cell, and row 4 merges columns 1 and 2. The
    // covered cells are still written as cells: 4 rows × 3 give the 12 counted by the RTF test.
    doc.setTableCell(RowSpan, 2, 3, 2);
    // The CR LF inside the cell text comes out as a line break within the cell.
    doc.setTableCell(CellText, 2, 3, u"Vắng\r\ncó phép"_s);
    doc.setTableCell(CellText, 3, 1, u"2"_s);
    doc.setTableCell(CellText, 3, 2, u"Trần Thị Bích"_s);
    doc.setTableCell(ColSpan, 4, 1, 2);
    doc.setTableCell(CellText, 4, 1, u"Tổng: 2"_s);
    doc.setTableCell(CellAlign, 2, 2, 3, 2, AlignLeftMiddle);
    doc.EndTable();
    // Everything after this lands on page 2. The PDF test therefore finds the room line only
    // there, and the paragraph it adds later is there too.
    doc.NewPage();
    doc.setTextAlign(AlignLeftMiddle);
    doc.Text(u"Phòng thi số : 2\tSố thí sinh : 0\r\n"_s);
}

// Looks the tool up on PATH; tests that need it skip when it is absent.
bool haveTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    // Waits at most 60 seconds and keeps only standard output. A tool that fails gives an empty
    // string, and the checks that read it then fail.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& path, int page = 0)
{
    QProcess p;
    QStringList args;
    // -f and -l limit the text to the first and last page given, and page 0 means the whole
    // document. The trailing "-" sends the text to standard output.
    if (page > 0)
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    args << path << u"-"_s;
    p.start(u"pdftotext"_s, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(VPRtf, HoldsTheTextsTablesAndPageSetUp)
{
    VPDocument doc;
    roomList(doc);
    doc.EndDoc();
    const QByteArray rtf = rtfText(doc);

    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "raw byte at " << i;
        if (c == '\\') {
            ++i;   // an escaped brace does not count
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);

    const QString text = rtfPlainText(rtf);
    // The strings follow rtfPlainText's layout, where each cell ends with " | ". The summary row
    // therefore ends with two empty cells: the merged second column and the empty third column.
    for (const QString& s : {u"DANH SÁCH THÍ SINH DỰ THI"_s, u"STT | Họ và tên | Ghi chú {x} | "_s,
                             u"1 | Nguyễn Văn Ánh | Vắng\ncó phép | "_s, u"Tổng: 2 |  |  | "_s,
                             u"<page>\n\nPhòng thi số : 2\tSố thí sinh : 0"_s})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n--- in ---\n" << text.toStdString();

    // page set-up: A4 landscape, margins 2.5 cm, 2 cm, 1 in, 72 pt; the running header
    for (const char* code : {"\\paperw16838\\paperh11906", "\\landscape", "\\margl1417", "\\margr1134",
                             "\\margt1440", "\\margb1440", "{\\header", "\\fldinst PAGE"})
        EXPECT_TRUE(rtf.contains(code)) << code;
    // tables: a repeated header row, spans both ways, borders with their pens, alignment
    for (const char* code : {"\\trhdr", "\\clmgf", "\\clmrg", "\\clvmgf", "\\clvmrg", "\\brdrw15", "\\brdrw30",
                             "\\qc", "\\ql", "\\b", "\\page"})
        EXPECT_TRUE(rtf.contains(code)) << code;
    // cell edges from the left margin: the centred table's offset, then 600, 3000 and 1500 twips
    const double left = doc.table(0).left - doc.page(1).marginLeft;
    // \cellx gives each cell's right edge, so the widths add up: 600, 600 + 3000 = 3600 and 3600 +
    // 1500 = 5100. Each edge is shifted by the table's offset from the left margin and rounded to
    // whole twips.
    for (double edge : {left + 600, left + 3600, left + 5100})
        EXPECT_TRUE(rtf.contains(QByteArray("\\cellx").append(QByteArray::number(qRound64(edge))))) << edge;
    // Counting \row does not match \trowd, because the backslash comes before the t. The count is
    // therefore one per table row: 4.
    EXPECT_EQ(rtf.count("\\row"), 4);
    // Each of the 4 rows writes 3 \cell words, merged cells included, each followed by a line
    // break.
    EXPECT_EQ(rtf.count("\\cell\n"), 12);
    // The font name is looked for in the raw RTF, because rtfPlainText drops the font table.
    EXPECT_TRUE(rtf.contains("Liberation Serif"));
}

TEST(VPRtf, EndDocWritesTheExportOnceForItsOwnDocument)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"report.rtf"_s);
    VPDocument doc;
    // The export request is set before StartDoc and carried out by EndDoc.
    doc.setExportFormat(ExportRtf);
    doc.setExportFile(path);
    doc.StartDoc();
    doc.Paragraph(u"Bảng điểm thi"_s);
    EXPECT_EQ(doc.ExportFile(), path);
    EXPECT_TRUE(doc.EndDoc());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    EXPECT_TRUE(rtfPlainText(first).contains(u"Bảng điểm thi"_s));
    // EndDoc clears the request once it has written the file.
    EXPECT_TRUE(doc.ExportFile().isEmpty());

    // the next document is not exported again
    doc.StartDoc();
    doc.Paragraph(u"khác"_s);
    EXPECT_TRUE(doc.EndDoc());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is compared byte for byte with the first export, so any rewrite by the second
    // EndDoc would show.
    EXPECT_EQ(f.readAll(), first);
    f.close();

    // a request dropped with the document it was made for is not carried over
    const QString other = dir.file(u"dropped.rtf"_s);
    doc.setExportFile(other);
    // KillDoc drops the document together with the export request made for it, so the following
    // empty document writes nothing.
    doc.KillDoc();
    doc.StartDoc();
    doc.EndDoc();
    EXPECT_FALSE(QFile::exists(other));
}

TEST(VPRtf, ExportThatCannotBeWrittenFailsAndSaysWhy)
{
    testsupport::TempDir dir;
    struct Case { int format; QString file; };
    // Two paths lie in a folder that does not exist, and the third case uses a format number that
    // is neither RTF nor PDF. Each case must make EndDoc return false, leave a non-empty error
    // text and create no file.
    const Case cases[] = {
        {ExportRtf, dir.file(u"no/such/folder/x.rtf"_s)},
        {ExportPdf, dir.file(u"no/such/folder/x.pdf"_s)},
        {2, dir.file(u"unknown-format.doc"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        VPDocument doc;
        doc.setExportFormat(c.format);
        doc.setExportFile(c.file);
        doc.StartDoc();
        doc.Paragraph(u"x"_s);
        EXPECT_FALSE(doc.EndDoc());
        EXPECT_FALSE(doc.ExportError().isEmpty());
        EXPECT_FALSE(QFile::exists(c.file));
    }
}

TEST(VPPdf, RenderHoldsVietnameseTextsOnTheirPages)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"room.pdf"_s);
    VPDocument doc;
    roomList(doc);
    doc.setExportFormat(ExportPdf);
    doc.setExportFile(path);
    // With this font name set, the test expects the paragraph in capitals on page 2, where
    // roomList left off.
    doc.setFontName(u".VnTimeH"_s);
    doc.Paragraph(u"phiếu báo điểm"_s);
    ASSERT_TRUE(doc.EndDoc()) << doc.ExportError().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the PDF signature is checked before the skip, so this part runs even without pdftotext.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();

    if (!haveTool(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString page1 = pdfText(path, 1);
    const QString page2 = pdfText(path, 2);
    for (const QString& s : {u"DANH SÁCH THÍ SINH DỰ THI"_s, u"Nguyễn Văn Ánh"_s, u"Trần Thị Bích"_s, u"Trang 1"_s})
        EXPECT_TRUE(page1.contains(s)) << s.toStdString() << "\n--- in ---\n" << page1.toStdString();
    for (const QString& s : {u"Phòng thi số : 2"_s, u"PHIẾU BÁO ĐIỂM"_s, u"Trang 2"_s})
        EXPECT_TRUE(page2.contains(s)) << s.toStdString() << "\n--- in ---\n" << page2.toStdString();
    // The room line must not leak onto page 1 across the NewPage.
    EXPECT_FALSE(page1.contains(u"Phòng thi số : 2"_s));
}

TEST(VPPdf, LandscapePagesKeepTheirPaperAndPrintingGoesThroughAPrinter)
{
    testsupport::TempDir dir;
    VPDocument doc;
    roomList(doc);   // A4 landscape
    doc.EndDoc();

    const QString saved = dir.file(u"saved.pdf"_s);
    // The same finished document goes out twice, once saved straight to a file and once through a
    // QPrinter, and both files get the same checks.
    ASSERT_TRUE(savePdf(doc, saved));
    const QString printed = dir.file(u"printed.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    ASSERT_TRUE(printDocument(doc, printer));
    ASSERT_TRUE(QFile::exists(printed));

    if (!haveTool(u"pdfinfo"_s) || !haveTool(u"pdftotext"_s))
        GTEST_SKIP() << "poppler-utils are not installed";
    for (const QString& file : {saved, printed}) {
        SCOPED_TRACE(file.toStdString());
        const QString info = runTool(u"pdfinfo"_s, {file});
        EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+2\\n"_s))) << info.toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_s).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        const QString rot = QRegularExpression(u"Page rot:\\s+(\\d+)"_s).match(info).captured(1);
        // When pdfinfo reports a rotation of 90 or 270, the two size numbers are taken in swapped
        // order, so w is always the width as shown.
        const bool turned = rot == u"90"_s || rot == u"270"_s;
        const double w = size.captured(turned ? 2 : 1).toDouble();
        const double h = size.captured(turned ? 1 : 2).toDouble();
        EXPECT_NEAR(w, 841.9, 1.0);   // A4 on its side
        EXPECT_NEAR(h, 595.3, 1.0);
        const QString page1 = pdfText(file, 1);
        EXPECT_TRUE(page1.contains(u"Nguyễn Văn Ánh"_s)) << page1.toStdString();
    }
}

TEST(VPFiles, AFileThatCannotBeWrittenWholeLeavesNothingAndKeepsTheOldOne)
{
    // Each target writes a file of several KiB into a process whose files
    // cannot grow beyond 256 bytes, as on a full disk.
    struct Target
    {
        const char* name;
        QString file;
        std::function<vp::FileError(VP&, const QString&)> write;
    };
    // Builds a target that lets EndDoc do the export. The size limit is set just before EndDoc,
    // which writes the file, and the guard holds it until the lambda returns.
    const auto atEndDoc = [](int format) {
        return [format](VP& control, const QString& file) {
            roomList(control);
            control.setExportFormat(format);
            control.setExportFile(file);
            // The guard limits file sizes for as long as it lives. active() confirms it took
            // effect; without it the write would succeed and the checks would prove nothing.
            testsupport::FileSizeLimit full(256);
            EXPECT_TRUE(full.active());
            EXPECT_FALSE(control.EndDoc());
            return control.ExportFileError();
        };
    };
    // Builds a target that prints an already finished document to a PDF file. It goes either
    // through a QPrinter given directly or through PrintDoc, with the dialog hook choosing the
    // file.
    const auto printed = [](bool throughDialog) {
        return [throughDialog](VP& control, const QString& file) {
            roomList(control);
            control.EndDoc();
            testsupport::FileSizeLimit full(256);
            if (throughDialog) {
                // the print window's PDF printer, its file chosen in the printer dialog
                control.setCurrentPrinter(VP::PdfPrinterName());
                // The hook takes the place of the printer dialog: it sets the output file and
                // returns true, as an accepted dialog would.
                VP::setPrintDialogForTest([&file](QPrinter& printer) {
                    printer.setOutputFileName(file);
                    return true;
                });
                EXPECT_FALSE(control.PrintDoc(true));
                // The hook is cleared so that later code gets the normal dialog again.
                VP::setPrintDialogForTest({});
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
                EXPECT_FALSE(control.printTo(printer));
            }
            return control.LastFileError();
        };
    };
    const Target targets[] = {
        {"RTF export", u"bao-cao.rtf"_s, atEndDoc(ExportRtf)},
        {"PDF export", u"bao-cao.pdf"_s, atEndDoc(ExportPdf)},
        {"printed to a file", u"bao-cao.pdf"_s, printed(false)},
        {"printed to the file of the printer dialog", u"Tessarin.pdf"_s, printed(true)},
        {"RTF written now", u"bao-cao.rtf"_s,
         [](VP& control, const QString& file) {
             roomList(control);
             control.EndDoc();
             testsupport::FileSizeLimit full(256);
             EXPECT_FALSE(control.ExportRtf(file));
             return control.LastFileError();
         }},
        {"PDF written now", u"bao-cao.pdf"_s,
         [](VP& control, const QString& file) {
             roomList(control);
             control.EndDoc();
             testsupport::FileSizeLimit full(256);
             EXPECT_FALSE(control.SavePdf(file));
             return control.LastFileError();
         }},
    };
    for (const Target& t : targets) {
        for (const bool oldFile : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (oldFile ? ", over an old file" : ", no old file"));
            // Each case gets a fresh folder, so leftovers from one case cannot mask another.
            testsupport::TempDir dir;
            const QString file = dir.file(t.file);
            const QByteArray old = "the old file";
            if (oldFile) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            VP control;
            const vp::FileError error = t.write(control, file);

            // Every target must report CannotWrite with a non-empty reason, whichever call wrote
            // the file.
            EXPECT_EQ(error.kind, vp::FileError::Kind::CannotWrite) << error.detail.toStdString();
            EXPECT_FALSE(error.reason().isEmpty());
            // the folder holds the old file or nothing: no partial file, no temporary one
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(left, oldFile ? QStringList{t.file} : QStringList{}) << left.join(u", "_s).toStdString();
            if (oldFile) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                // The old contents must survive the failed write unchanged, not truncated.
                EXPECT_EQ(f.readAll(), old);
            }
        }
    }
}

TEST(VPFiles, PrintingToAFileWritesThePagesAskedForOverTheOldFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file(u"Tessarin.pdf"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the old file");
    }
    VP control;
    roomList(control);
    control.EndDoc();
    ASSERT_EQ(control.PageCount(), 2);
    // The dialog hook picks the existing file and asks for page 2 only.
    VP::setPrintDialogForTest([&file](QPrinter& printer) {
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        return true;
    });
    EXPECT_TRUE(control.PrintDoc(true));
    VP::setPrintDialogForTest({});
    // A successful print must leave no file error behind.
    EXPECT_FALSE(control.LastFileError().failed());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tessarin.pdf"_s});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();

    if (!haveTool(u"pdfinfo"_s) || !haveTool(u"pdftotext"_s))
        GTEST_SKIP() << "poppler-utils are not installed";
    // Only one page is written, and it is page 2, the one holding the room line.
    EXPECT_TRUE(runTool(u"pdfinfo"_s, {file}).contains(QRegularExpression(u"Pages:\\s+1\\n"_s)));
    EXPECT_TRUE(pdfText(file).contains(u"Phòng thi số : 2"_s));
}
