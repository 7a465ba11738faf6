/*
 * Holds free helpers that the windows call directly: decimal rounding with a 0.51 bias, a
 * one-character count, a stat-based existence test that reports rejected paths, the date-order
 * test, the typed-date reader, font and label dressing, and toolbar wiring. The one piece of state
 * kept here is the function-local date-format provider. SetShortDateFormatProvider replaces it,
 * and the parameterless IsMonthFirstDateFormat reads it on each call. ApplyDataFont walks the
 * widget tree through the recursive applyFonts. SetUpToolbarButtons takes its pictures from
 * ToolbarPictures and routes every trigger to one callback.
 */
#include "common/SmallHelpers.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

double RoundToDecimals(double value, qint16 digits)
{
    const double scale = std::pow(10.0, double(digits));
    // With (2.345, 1), shifted is 23.45 + 0.51 = 23.96, which is not within the tolerance of 24,
    // so the floor gives 23 and the result is 2.3.
    double shifted = value * scale + 0.51;
    const double whole = std::round(shifted);
    // Without the snap, a product such as 6.9999999999 for a true 7 would floor to 6. The
    // tolerance is multiplied by the product's size so it stays relative for large values.
    if (std::abs(shifted - whole) <= 1e-10 * std::max(1.0, std::abs(shifted)))
        shifted = whole;
    return std::floor(shifted) / scale;
}

int CountChar(const QString& text, const QString& ch)
{
    // An empty or multi-character ch gives 0 rather than counting substrings.
    if (ch.size() != 1)
        return 0;
    return int(text.count(ch.at(0), Qt::CaseSensitive));
}

bool FileExists(const QString& path, bool folder)
{
    if (path.isEmpty())
        return false;
    // A NUL would cut the encoded C string short, so stat would test a different, shorter path.
    // Such a path is therefore treated as rejected without calling stat.
    bool rejected = path.contains(QChar(0));
    if (!rejected) {
        struct stat info {};
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &info) == 0)
            return S_ISDIR(info.st_mode) ? folder : true;
        // ENOENT and ENOTDIR mean nothing is there, which gives a silent false. Any other errno
        // means the system refused the path itself, and that is reported.
        rejected = errno != ENOENT && errno != ENOTDIR;
    }
    if (rejected)
        ShowMessage(ProductTitle(), u"Tên tệp hay thư mục bị sai!<bo Đó&ng><ii>"_s);
    return false;
}

namespace {

std::function<QString()>& dateFormatProvider()
{
    // A function-local static, so it exists on first use from any caller. It stays empty until
    // SetShortDateFormatProvider fills it, and empty selects the system locale's format.
    static std::function<QString()> provider;
    return provider;
}

} // namespace

bool IsMonthFirstDateFormat(const QString& shortDateFormat, const QLocale& locale)
{
    // 13 November 2002 is used because 13 cannot be a month and neither 11 nor 13 appears in 2002.
    // "dd/MM/yyyy" writes 13/11/2002, giving month 4 and day 1, so false; "M/d/yy" writes
    // 11/13/02, giving month 1 and day 4, so true.
    const QString written = locale.toString(QDate(2002, 11, 13), shortDateFormat);
    // Positions counted from 1, 0 when missing.
    const qsizetype month = written.indexOf(u"11"_s) + 1;
    const qsizetype day = written.indexOf(u"13"_s) + 1;
    return month < day;
}

bool IsMonthFirstDateFormat()
{
    try {
        if (dateFormatProvider())
            return IsMonthFirstDateFormat(dateFormatProvider()(), QLocale::system());
        const QLocale system = QLocale::system();
        return IsMonthFirstDateFormat(system.dateFormat(QLocale::ShortFormat), system);
    } catch (...) {
        // A provider that fails leaves the day first, the usual order here.
        return false;
    }
}

void SetShortDateFormatProvider(std::function<QString()> provider)
{
    dateFormatProvider() = std::move(provider);
}

std::optional<QString> NormaliseTypedDate(const QString& text, int currentYear)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // The parts are parted by "/", "-" or ".", one of them throughout
    // (05/03/2008, 05-03-2008, 05.03.2008).
    QChar separator;
    // Only separator characters are checked here; letters and other marks are rejected later by
    // the digit test on each part.
    for (const QChar c : t) {
        if (c != u'/' && c != u'-' && c != u'.')
            continue;
        if (!separator.isNull() && c != separator)
            return std::nullopt;
        separator = c;
    }
    if (separator.isNull())
        return std::nullopt;
    const QStringList parts = t.split(separator);
    // Two parts leave the year at currentYear. A leading or trailing separator makes an empty
    // part, which is rejected below.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // yearDigits starts at 4, so a year taken from currentYear is never given a century.
    int numbers[3] = {0, 0, currentYear};
    int yearDigits = 4;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        // At most four digits keeps toInt far from overflow and caps the year at 9999.
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        numbers[i] = part.toInt();
        if (i == 2)
            yearDigits = int(part.size());
    }
    int day = numbers[0];
    int month = numbers[1];
    int year = numbers[2];
    // For 05/13/2000, month 13 and day 5 are swapped. For 13/13/2000 nothing is swapped, and QDate
    // then rejects month 13.
    if (month > 12 && day >= 1 && day <= 12)
        std::swap(day, month);
    if (yearDigits <= 2)
        year += year < 30 ? 2000 : 1900;
    // This catches a three-digit year below 100, such as 099, and a currentYear below 100.
    if (year < 100 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.toString(u"dd/MM/yyyy"_s);
}

namespace {

void applyFonts(QWidget* parent, const FontSpec& given)
{
    // Recursion goes only through containers. A matched control's own children are not visited,
    // and a child that is a window is skipped with its whole subtree.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (qobject_cast<QTableView*>(w)) {
            // Grids get DataFont, not the requested font. Each applyTo call is passed the
            // control's current font.
            w->setFont(DataFont.applyTo(w->font()));
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
                   || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QListView*>(w)
                   || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            w->setFont(given.applyTo(w->font()));
        } else {
            applyFonts(w, given);
        }
    }
}

} // namespace

void ApplyDataFont(QWidget* window, const QString& fontName, qreal size)
{
    if (window)
        applyFonts(window, FontSpec{fontName, size});
}

HourglassCursor::HourglassCursor()
{
    // Qt keeps override cursors on a stack, so nested objects each push one and the destructor
    // pops in reverse order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor()
{
    QApplication::restoreOverrideCursor();
}

void SetUpToolbarButtons(QWidget* window, std::initializer_list<ToolbarButton> buttons,
                         const std::function<void(const QString&)>& onClick)
{
    for (const ToolbarButton& b : buttons) {
        // A drawn picture takes priority over the style picture. Drawn icons use the window's
        // palette as it is at setup time.
        b.action->setIcon(b.drawn ? DrawToolbarIcon(*b.drawn, window->palette()) : ToolbarIcon(b.icon, window));
        // The key is read once and copied into the lambda, so renaming the action later does not
        // change what onClick receives. Using the window as the connection context drops the
        // connection when the window is destroyed.
        const QString key = b.action->text();
        QObject::connect(b.action, &QAction::triggered, window, [onClick, key] { onClick(key); });
    }
}

void DressLabel(QLabel* label, const QColor& color, int size)
{
    // A fresh font replaces the label's whole font, not just its family, size and weight.
    QFont font(u"Kalvoro Sans Serif"_s);
    font.setPointSize(size);
    font.setBold(true);
    label->setFont(font);
    // The palette is copied and only WindowText is changed, so the label's other colour roles stay
    // as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
