#include "mainwin/ExamSettingsDialog.h"

#include "common/Localization.h"

#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The candidate-number prefix: digits pass, letters pass as capitals,
// everything else is dropped, at most three characters.
class PrefixValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        if (input.size() > 3)
            return Invalid;
        for (const QChar c : input) {
            const bool digit = c >= u'0' && c <= u'9';
            const bool letter = c >= u'A' && c <= u'Z';
            if (!digit && !letter)
                return Invalid;
        }
        return Acceptable;
    }
};

// Keeps the tab stop of a group of options on its checked option. Qt leaves
// it on the option that last had the focus, which need not be the checked
// one once code or a click elsewhere has moved the check.
class CheckedOptionTabStop : public QObject
{
public:
    CheckedOptionTabStop(const QList<QAbstractButton*>& options, QObject* parent)
        : QObject(parent)
        , m_options(options)
    {
        for (QAbstractButton* option : m_options) {
            option->installEventFilter(this);
            connect(option, &QAbstractButton::toggled, this, &CheckedOptionTabStop::update);
        }
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt moves the tab stop to an option that takes the focus: it comes
        // back to the checked one when the focus leaves the group.
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FocusOut)
            update();
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        QAbstractButton* stop = nullptr;
        for (QAbstractButton* option : m_options)
            if (option->isChecked() && option->isEnabled())
                stop = option;
        for (QAbstractButton* option : m_options) {
            const int policy = option->focusPolicy();
            const bool tab = !stop || option == stop;
            option->setFocusPolicy(Qt::FocusPolicy(tab ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
        }
    }

    QList<QAbstractButton*> m_options;
};

} // namespace

ExamSettingsDialog::ExamSettingsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
}

void ExamSettingsDialog::wireSettingsControls(const SettingsControls& controls, int helpContext)
{
    m_controls = controls;
    const SettingsControls& c = m_controls;

    // A .ui font has whole points only: the captions' 9.75 points and the
    // buttons' 8.25 are set here.
    QFont own = font();
    own.setPointSizeF(9.75);
    setFont(own);
    for (QPushButton* b : {c.cmdTrogiup, c.cmdChapnhan, c.cmdHuylenh}) {
        QFont buttonFont = b->font();
        buttonFont.setPointSizeF(8.25);
        b->setFont(buttonFont);
    }

    // The exam date: a Vietnamese calendar, and a typed day that counts at once.
    SetupDateBox(c.dtpNgayBatdau);

    // Three lines of the objective; a multi-line box has no length limit of its own.
    c.txtMucdichDoituong->setFixedHeight(c.txtMucdichDoituong->fontMetrics().lineSpacing() * 3 + 12);
    connect(c.txtMucdichDoituong, &QPlainTextEdit::textChanged, this, [box = c.txtMucdichDoituong] {
        const QString text = box->toPlainText();
        if (text.size() > ExamObjectiveMaxLength) {
            QSignalBlocker block(box);
            box->setPlainText(text.left(ExamObjectiveMaxLength));
            box->moveCursor(QTextCursor::End);
        }
    });
    c.txtKyhieuDauSBD->setValidator(new PrefixValidator(c.txtKyhieuDauSBD));
    c.txtSoChusoTP->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]?"_s), c.txtSoChusoTP));

    for (const ExamRoundingChoice& choice : ExamRoundingChoices)
        c.cboKieuLamtronDiem->addItem(QString::fromUtf16(choice.text));
    connect(c.cboKieuLamtronDiem, &QComboBox::activated, this, &ExamSettingsDialog::cboKieuLamtronDiem_Click);
    connect(c.optKhongPhach, &QRadioButton::clicked, this, &ExamSettingsDialog::optKhongPhach_Click);
    connect(c.optDanhPhach, &QRadioButton::clicked, this, &ExamSettingsDialog::optDanhPhach_Click);
    auto* markTypes = new QButtonGroup(this);
    markTypes->addButton(c.optSBDPhongthi, 1);
    markTypes->addButton(c.optHotenPhongthi, 2);
    markTypes->addButton(c.optPhachTuibaithi, 3);
    connect(markTypes, &QButtonGroup::idClicked, this, [this](int id) { working.markInputType = quint8(id); });
    tabIntoCheckedOption({c.optKhongPhach, c.optDanhPhach});
    tabIntoCheckedOption(markTypes->buttons());

    connect(c.cmdTrogiup, &QPushButton::clicked, this, [this, helpContext] { dialogs::ShowHelp(helpContext, this); });
    connect(c.cmdHuylenh, &QPushButton::clicked, this, &QDialog::reject);
}

void ExamSettingsDialog::tabIntoCheckedOption(const QList<QAbstractButton*>& options)
{
    new CheckedOptionTabStop(options, this);
}

void ExamSettingsDialog::cboKieuLamtronDiem_Click(int index)
{
    if (index < 0 || index >= int(std::size(ExamRoundingChoices)))
        return;
    working.roundMark = ExamRoundingChoices[index].roundMark;
    working.decimalMark = ExamRoundingChoices[index].decimalMark;
    const bool digits = index == NoRoundingChoice;
    m_controls.lblSoChusoTP->setVisible(digits);
    m_controls.txtSoChusoTP->setVisible(digits);
    if (digits)
        m_controls.txtSoChusoTP->setText(u"1"_s);
}

void ExamSettingsDialog::optKhongPhach_Click()
{
    const SettingsControls& c = m_controls;
    working.keyPhach = 0;
    c.optPhachTuibaithi->setEnabled(false);
    c.optSBDPhongthi->setEnabled(true);
    c.optHotenPhongthi->setEnabled(true);
    c.optSBDPhongthi->setChecked(true);
    working.markInputType = 1;
}

void ExamSettingsDialog::optDanhPhach_Click()
{
    const SettingsControls& c = m_controls;
    working.keyPhach = 1;
    c.optPhachTuibaithi->setEnabled(true);
    c.optPhachTuibaithi->setChecked(true);
    working.markInputType = 3;
    c.optSBDPhongthi->setEnabled(false);
    c.optHotenPhongthi->setEnabled(false);
}

ExamSettings ExamSettingsDialog::typedSettings() const
{
    const SettingsControls& c = m_controls;
    ExamSettings s = working;
    s.name = c.txtTenKythi->text();
    s.date = c.dtpNgayBatdau->date();
    s.objective = c.txtMucdichDoituong->toPlainText();
    s.prefix = c.txtKyhieuDauSBD->text();
    if (!c.txtSoChusoTP->isHidden())
        s.decimalMark = quint8(c.txtSoChusoTP->text().trimmed().toInt());
    return s;
}

void ExamSettingsDialog::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
