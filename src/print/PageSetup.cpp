/*
 * Reads and writes the page set-up kept as rows of the school settings table, storing the results
 * in the shared PageSetup record. Each reader loads a row into a Row and accepts its value only
 * through numberWithin's range check; otherwise it falls back to the unit's defaults or a fixed
 * one. GetDefaultMargins reads PageSetup.UnitMeasure, so the unit must be set before the margins
 * are read. SavePrintSettings works the other way: it first cleans the dialog's Choice into
 * PageSetup, then updates each row from PageSetup, one update at a time, with a failing update
 * skipped.
 */
#include "print/PageSetup.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "data/SettingsRows.h"
#include "platform/print/VPDocument.h"
#include "platform/print/VPPaper.h"
#include "platform/text/VietTextHelper.h"

#include <charconv>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace pagesetup {

const Unit& unit(int code)
{
    // Each entry sits at index code - 1, and unit() depends on that order.
    static const Unit units[] = {
        {1, 567.0, 2.5f, 1.25f, u"Đơn vị tính: centimet"_s, u"cm"_s, 50},
        {2, 1440.0, 1.0f, 0.5f, u"Đơn vị tính: inch"_s, u"in"_s, 50},
        {3, 20.0, 72.0f, 36.0f, u"Đơn vị tính: pixel"_s, u"pt"_s, 2160},
        // Tenths of a millimetre up to 50 mm, so that the defaults of 25 and
        // 12.5 mm lie within the dialog's range.
        {4, 56.7, 25.0f, 12.5f, u"Đơn vị tính: milimeter"_s, u"mm"_s, 500},
    };
    // Codes 2 to 4 select units[code - 1]; any other code (0, 1, 5 or a negative one) gets the
    // centimetre entry, so a bad stored unit never indexes outside the table.
    return code >= 2 && code <= 4 ? units[code - 1] : units[0];
}

float roundForUnit(double value, int unitCode)
{
    // The check goes through unit(), so an out-of-range code counts as centimetres and is not
    // rounded; only the point unit loses its fraction, for example 36.6 gives 37.
    if (unit(unitCode).code == 3)
        return float(std::nearbyint(value));   // to nearest, halves to even
    return float(value);
}

QString numberText(float value)
{
    char buf[64];
    // No precision is given, so to_chars writes the shortest fixed-format digits that read back as
    // the same float.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // If the buffer cannot hold the text, Qt's own formatting is used instead.
    if (res.ec != std::errc())
        return QString::number(double(value));
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

bool readNumber(const QVariant& value, double* number)
{
    // Null or invalid variants are refused before any text conversion, so a Null column never
    // reads as 0.
    if (value.isNull() || !value.isValid())
        return false;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // NaN and infinity parse as numbers but are refused here; *number is written only on success,
    // so the caller's value is left untouched otherwise.
    if (!ok || !std::isfinite(v))
        return false;
    *number = v;
    return true;
}

QStringList PaperNames()
{
    QStringList names;
    names.reserve(vp::LastPaperCode + 1);
    // Position 0 holds an empty name meaning no paper; the paper codes follow it in order.
    names.append(QString());
    for (int code = vp::FirstPaperCode; code <= vp::LastPaperCode; ++code)
        names.append(vp::paperName(code));
    return names;
}

} // namespace pagesetup

namespace {

// One settings row read for a reader. Throws when it cannot be read, after
// the recordset helper's report of a general failure.
struct Row
{
    // Tells a missing row (false) apart from a row whose value is Null (true, with a Null value);
    // GetDefaultPrintHeader treats these two cases differently.
    bool exists = false;
    QVariant value;   // sDefault; Null when the column is Null
};

Row readRow(const QString& key)
{
    try {
        const std::optional<QVariant> value = ReadSetting(SchoolConnection, SettingsTable::School, key);
        return value ? Row{true, *value} : Row{};
    } catch (const db::DbException&) {
        // Reports the failure, then rethrows, so that the calling reader's own catch shows its
        // message and applies its defaults.
        ReportBatchOpenFailure(CaptureError(), false);
        throw;
    }
}

// The row's number when it exists and holds a number within [low, high]
// (lowExclusive: above low).
bool numberWithin(const Row& row, double low, double high, bool lowExclusive, double* v)
{
    // A missing row, a Null or non-numeric value and an out-of-range value all give false, so each
    // caller needs only one fallback; for the unit, "4.4" passes [1, 4] while "4.6" and "0.6" do
    // not.
    if (!row.exists || !pagesetup::readNumber(row.value, v))
        return false;
    // With lowExclusive, a value equal to low is refused, so a stored margin of 0 takes its
    // default.
    if (lowExclusive ? !(*v > low) : !(*v >= low))
        return false;
    return *v <= high;
}

// Runs one settings update; a failure is passed over.
void updateRow(const QString& key, const QString& value)
{
    IgnoreFailure([&] { UpdateSetting(SchoolConnection, SettingsTable::School, key, value); });
}

} // namespace

quint8 GetDefaultUnitMeasure()
{
    quint8 result = 1;
    try {
        const Row row = readRow(u"UnitMeasure"_s);
        double v = 0;
        // Fractions inside the range are rounded, with halves going to the even neighbour: "2.5"
        // gives 2 and "3.7" gives 4.
        if (numberWithin(row, 1, 4, false, &v))
            result = quint8(std::nearbyint(v));
    } catch (const db::DbException&) {
        ShowMessage(ProductTitle(), u"Lỗi trong khi lấy dữ liệu đơn vị đo mặc định!<bo Đồng ý><ia>"_s);
        result = 1;
    }
    return result;
}

bool GetDefaultPrintHeader()
{
    bool result = true;
    try {
        const Row row = readRow(u"PrintHeader"_s);
        // A missing row keeps the default true, but a row that exists with a Null value gives
        // false; only a text that matches True under SameName gives true.
        if (row.exists)
            result = !row.value.isNull() && SameName(row.value.toString(), u"True"_s);
    } catch (const db::DbException&) {
        ShowMessage(ProductTitle(), u"Lỗi trong khi lấy dữ liệu tiêu đề mặc định!<bo Đồng ý><ia>"_s);
        result = true;
    }
    return result;
}

void GetDefaultMargins(const VPDocument& control)
{
    const pagesetup::Unit& u = pagesetup::unit(PageSetup.UnitMeasure);
    struct Field
    {
        const char16_t* key;
        // A pointer to member lets one loop read, and one loop default, all six margins of the
        // record.
        float PageSetupRecord::*field;
        bool headerOrFooter;
    };
    static const Field fields[] = {
        {u"TopMargin", &PageSetupRecord::TopMargin, false},
        {u"BottomMargin", &PageSetupRecord::BottomMargin, false},
        {u"LeftMargin", &PageSetupRecord::LeftMargin, false},
        {u"RightMargin", &PageSetupRecord::RightMargin, false},
        {u"HeaderMargin", &PageSetupRecord::HeaderMargin, true},
        {u"FooterMargin", &PageSetupRecord::FooterMargin, true},
    };
    // Header and footer take headerDefault and the four page margins take marginDefault, which are
    // 1.25 and 2.5 in centimetres.
    const auto defaultOf = [&u](const Field& f) { return f.headerOrFooter ? u.headerDefault : u.marginDefault; };

    try {
        // The upper bound is the page height in the current unit: a page of 15840 twips measured
        // in inches gives 15840 / 1440 = 11, so a stored margin of 12 is refused and becomes 1.0.
        const double limit = control.PageHeight() / u.twipsPerUnit;
        for (const Field& f : fields) {
            const Row row = readRow(QString::fromUtf16(f.key));
            double v = 0;
            // A value in (0, limit] is kept, and it is rounded to a whole number only when the
            // unit is points.
            PageSetup.*f.field = numberWithin(row, 0, limit, true, &v) ? pagesetup::roundForUnit(v, u.code)
                                                                         : defaultOf(f);
        }
    } catch (const db::DbException&) {
        ShowMessage(ProductTitle(), u"Lỗi trong khi lấy dữ liệu căn lề mặc định!<bo Đồng ý><ia>"_s);
        // Every margin is reset, including any read before the failure, so the six margins never
        // mix stored and default values.
        for (const Field& f : fields)
            PageSetup.*f.field = defaultOf(f);
    }
}

void GetDefaultPaperSetup()
{
    try {
        double v = 0;
        const Row paper = readRow(u"PaperType"_s);
        // A value that rounds to no paper code (0.3) counts as refused too.
        if (numberWithin(paper, 0, vp::LastPaperCode, true, &v) && std::nearbyint(v) >= vp::FirstPaperCode)
            PageSetup.PaperType = quint8(std::nearbyint(v));
        else
            PageSetup.PaperType = vp::DefaultPaperCode;

        const Row orientation = readRow(u"Orientation"_s);
        // Orientation must be 1 or 2; "1.5" rounds to even and gives 2, and a missing value or one
        // outside [1, 2] gives portrait (1).
        PageSetup.Orientation = numberWithin(orientation, 1, 2, false, &v) ? quint8(std::nearbyint(v)) : 1;

        const Row printer = readRow(u"PrintName"_s);
        // A missing row or a Null value leaves the printer name empty, and SavePrintSettings does
        // not write an empty name back.
        PageSetup.PrintName = printer.exists && !printer.value.isNull() ? printer.value.toString() : QString();
    } catch (const db::DbException&) {
        ShowMessage(ProductTitle(), u"Lỗi trong khi lấy dữ liệu máy in mặc định!<bo Đồng ý><ie>"_s);
        PageSetup.PaperType = vp::DefaultPaperCode;
        PageSetup.Orientation = 1;
    }
}

void SavePrintSettings(const pagesetup::Choice& choice)
{
    const pagesetup::Unit& u = pagesetup::unit(PageSetup.UnitMeasure);
    // The order matches Choice::margins, so index i pairs each typed text with its field; the
    // first four fields take marginDefault and the last two take headerDefault.
    float* const margins[6] = {&PageSetup.LeftMargin,  &PageSetup.RightMargin,  &PageSetup.TopMargin,
                               &PageSetup.BottomMargin, &PageSetup.HeaderMargin, &PageSetup.FooterMargin};
    for (int i = 0; i < 6; ++i) {
        // Typed text that is empty or not a number takes the unit's default rather than the old
        // margin, so "abc" for the left margin in centimetres gives 2.5.
        double v = 0;
        *margins[i] = pagesetup::readNumber(choice.margins[size_t(i)], &v)
                          ? pagesetup::roundForUnit(v, u.code)
                          : (i < 4 ? u.marginDefault : u.headerDefault);
    }
    PageSetup.PrintHeader = choice.printHeader;

    // The texts are held with one blank after them; blanks already at the
    // end are not added to, so accepting the dialog again keeps the text.
    const auto withBlank = [](const QString& typed) {
        QString t = typed;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        // For example, "Page  " loses both trailing blanks and is stored as "Page "; text made
        // only of blanks becomes empty. The 100-character cut comes after the blank is added, so a
        // 100-character text loses its blank.
        return t.isEmpty() ? QString() : QString(t + u' ').left(100);
    };
    PageSetup.HeaderText = withBlank(choice.headerText);
    PageSetup.FooterText = withBlank(choice.footerText);
    // 1 means portrait and 2 landscape, the same codes GetDefaultPaperSetup reads back.
    PageSetup.Orientation = choice.portrait ? 1 : 2;
    if (choice.paperCode > 0)
        PageSetup.PaperType = quint8(choice.paperCode);

    // The rows are written from PageSetup rather than from the Choice, so they hold the rounded
    // and defaulted values taken in above.
    updateRow(u"LeftMargin"_s, pagesetup::numberText(PageSetup.LeftMargin));
    updateRow(u"RightMargin"_s, pagesetup::numberText(PageSetup.RightMargin));
    updateRow(u"TopMargin"_s, pagesetup::numberText(PageSetup.TopMargin));
    updateRow(u"BottomMargin"_s, pagesetup::numberText(PageSetup.BottomMargin));
    updateRow(u"HeaderMargin"_s, pagesetup::numberText(PageSetup.HeaderMargin));
    updateRow(u"FooterMargin"_s, pagesetup::numberText(PageSetup.FooterMargin));
    updateRow(u"Orientation"_s, QString::number(PageSetup.Orientation));
    updateRow(u"PaperType"_s, QString::number(PageSetup.PaperType));
    // Stored text is in the school's data character set.
    updateRow(u"HeaderText"_s, VietTextHelper::encode(PageSetup.HeaderText, DataCharset));
    updateRow(u"FooterText"_s, VietTextHelper::encode(PageSetup.FooterText, DataCharset));
    // An empty printer name is not written, so a stored name remains when no printer was known.
    if (!PageSetup.PrintName.isEmpty())
        updateRow(u"PrintName"_s, PageSetup.PrintName);
}
