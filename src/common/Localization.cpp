#include "common/Localization.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Built from resources/translations/qtbase_vi.ts.
constexpr char16_t BuiltInQtTranslation[] = u":/translations/qtbase_vi.qm";

QLocale vietnamese()
{
    return QLocale(QLocale::Vietnamese, QLocale::Vietnam);
}

// Qt waits for the second digit of a two-digit day or month before it sets
// the date ("2" may still become "20"), so a day typed alone changed nothing
// until the box was left. This types the day and the month as they are read:
// the first digit is the value at once, a second one completes it.
class PartTyping : public QObject
{
public:
    static constexpr char16_t Name[] = u"qt_tessarin_part_typing";

    explicit PartTyping(QDateEdit* box) : QObject(box), m_box(box)
    {
        setObjectName(QString::fromUtf16(Name));
        box->installEventFilter(this);
        connect(box, &QDateEdit::dateChanged, this, [this] {
            if (!m_setting)
                m_first = -1;   // the date came from elsewhere: start again
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const QDateTimeEdit::Section section = m_box->currentSection();
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            const bool digit = plain && text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
            const int typedIn = m_digitIn;
            m_digitIn = -1;
            if (m_box->isReadOnly())
                return false;
            // A separator right after the digits that completed a part and
            // moved on ("05/01/2027") is the separator already passed.
            if (plain && text.size() == 1 && isSeparator(text.at(0)) && typedIn >= 0
                && m_box->currentSectionIndex() == typedIn + 1)
                return true;
            if (!digit || section == QDateTimeEdit::NoSection) {
                m_first = -1;
                return false;
            }
            m_digitIn = m_box->currentSectionIndex();
            // A part clicked into shows a caret inside its digits, where Qt
            // would insert the digit and refuse the overlong part without a
            // sign: a part not being typed takes the digits in its place.
            if (m_first < 0)
                selectWholePart(section);
            if (section != QDateTimeEdit::DaySection && section != QDateTimeEdit::MonthSection) {
                m_first = -1;
                return false;
            }
            return typeDigit(section, text.at(0).unicode() - u'0');
        }
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            m_first = -1;
            m_digitIn = -1;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isSeparator(QChar c) { return c == u'/' || c == u'-' || c == u'.'; }

    // Selects the part when it is shown whole (not half typed) and not
    // already selected alone.
    void selectWholePart(QDateTimeEdit::Section section)
    {
        const QString part = m_box->sectionText(section);
        const int whole = section == QDateTimeEdit::YearSection ? 4 : 2;
        const auto* line = m_box->findChild<QLineEdit*>();
        if (part.size() < whole || !line || (line->hasSelectedText() && line->selectedText() == part))
            return;
        m_box->setSelectedSection(section);
    }

    // The largest value of the part in the date shown.
    int largest(QDateTimeEdit::Section section) const
    {
        return section == QDateTimeEdit::DaySection ? m_box->date().daysInMonth() : 12;
    }

    // True when the digit was typed here, false to leave it to Qt.
    bool typeDigit(QDateTimeEdit::Section section, int digit)
    {
        if (m_first >= 0 && m_section == section) {
            const int value = m_first * 10 + digit;
            m_first = -1;
            if (value >= 1 && value <= largest(section)) {
                setPart(section, value);
                const int next = m_box->currentSectionIndex() + 1;
                if (next < m_box->sectionCount()) {
                    m_box->setCurrentSectionIndex(next);
                    m_box->setSelectedSection(m_box->sectionAt(next));
                }
                return true;
            }
            // No such day or month: the digit starts the value again.
        }
        // Qt already sets a digit no second digit could extend; a 0 sets
        // nothing yet; a part Qt holds half typed stays Qt's.
        if (digit == 0 || digit * 10 > largest(section) || m_box->sectionText(section).size() < 2)
            return false;
        setPart(section, digit);
        m_box->setSelectedSection(section);
        m_first = digit;
        m_section = section;
        return true;
    }

    void setPart(QDateTimeEdit::Section section, int value)
    {
        const QDate shown = m_box->date();
        const int month = section == QDateTimeEdit::MonthSection ? value : shown.month();
        const int day = section == QDateTimeEdit::DaySection ? value : shown.day();
        m_setting = true;
        m_box->setDate(QDate(shown.year(), month, std::min(day, QDate(shown.year(), month, 1).daysInMonth())));
        m_setting = false;
    }

    QDateEdit* m_box;
    int m_first = -1;   // the first digit of the part, waiting for a second
    int m_digitIn = -1; // the part the last key, a digit, was typed into
    QDateTimeEdit::Section m_section = QDateTimeEdit::NoSection;
    bool m_setting = false;
};

} // namespace

QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder)
{
    const QString installed =
        QDir(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)
            .filePath(u"qtbase_vi.qm"_s);
    // Qt's own file comes first when it is there (QTranslator would
    // otherwise go on to shorter names such as qtbase.qm); ours when it is
    // missing or cannot be read.
    QStringList files;
    if (QFileInfo(installed).isFile())
        files << installed;
    files << QString::fromUtf16(BuiltInQtTranslation);
    for (const QString& file : std::as_const(files)) {
        auto* translator = new QTranslator(&app);
        if (translator->load(file) && QCoreApplication::installTranslator(translator))
            return translator;
        delete translator;
    }
    return nullptr;
}

void SetupDateBox(QDateEdit* box)
{
    box->setDisplayFormat(u"dd/MM/yyyy"_s);
    box->setCalendarPopup(true);

    // The calendar alone speaks Vietnamese; the box keeps the program's
    // locale.
    QCalendarWidget* calendar = box->calendarWidget();
    const QLocale locale = vietnamese();
    calendar->setLocale(locale);
    calendar->setFirstDayOfWeek(Qt::Monday);
    // Every column holds its day name ("Th 2") with a character's room on
    // either side; Qt's own measure leaves the names touching the edges.
    const QFontMetrics metrics(calendar->font());
    int widest = metrics.horizontalAdvance(u"00"_s);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        widest = std::max(widest, metrics.horizontalAdvance(locale.dayName(day, QLocale::ShortFormat)));
    calendar->setMinimumWidth(7 * (widest + 2 * metrics.averageCharWidth()));

    if (!box->findChild<QObject*>(QString::fromUtf16(PartTyping::Name), Qt::FindDirectChildrenOnly))
        new PartTyping(box);
}
