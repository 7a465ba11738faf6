#include "mainwin/frmExamTimer.h"

#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/ExamStage.h"
#include "mainwin/frmSeas.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString LabelFontName = u"Kalvoro Sans Serif"_s;

QString fromData(const QString& text)
{
    return VietTextHelper::decode(text, DataCharset);
}

} // namespace

frmExamTimer::frmExamTimer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    StageLabels = {Label1, Label2, Label3, Label4, Label5};
    // A .ui font has whole points only: the buttons' 8.25-point font is set
    // here, as is the date box's width of ten digits.
    QFont buttonFont(LabelFontName);
    buttonFont.setPointSizeF(8.25);
    buttonFont.setBold(true);
    for (QPushButton* b : {cmdHelp, cmdOK, cmdCancel, Command1})
        b->setFont(buttonFont);
    txtNgaythi->setFixedWidth(txtNgaythi->fontMetrics().horizontalAdvance(u"00/00/00000"_s) + 12);
    // Each stage's name on one line inside its margin, whatever the font
    // measures: the five stages are as wide as the widest name needs (its
    // width rounded up, as the wrapping measures it to fractions of a pixel).
    int stageWidth = 0;
    for (QLabel* label : StageLabels) {
        const qreal text = QFontMetricsF(label->font()).horizontalAdvance(label->text());
        stageWidth = std::max(stageWidth, int(std::ceil(text)) + 1 + 2 * (label->frameWidth() + label->margin()));
    }
    for (QLabel* label : StageLabels)
        label->setMinimumWidth(std::max(label->minimumWidth(), stageWidth));

    for (QLabel* label : StageLabels)
        label->installEventFilter(this);
    lblSchoolName->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmExamTimer::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, &frmExamTimer::Command1_Click);
    // cmdHelp: no help is written for this dialog.

    blLoad = false;

    m_selectedColor = QColor(255, 0, 0);
    m_normalColor = palette().color(QPalette::Highlight);

    // Without an exam there is nothing to show: the main window unloads the
    // dialog again without a word, and nothing is read or written.
    if (ExamDataStatus != 1)
        return;

    readStoredStage();

    lblExamName->setText(u"Kỳ thi:"_s + fromData(CurrentExam.ExamName));
    lblSchoolName->setText(fromData(SchoolName));
    lblSchoolYear->setText(fromData(CurrentSchoolYear));
    txtNgaythi->setText(CurrentExam.ExamDate);
    paintStages(CurrentExam.ExamStatus);
    blLoad = true;
}

void frmExamTimer::readStoredStage()
{
    m_storedStage.reset();
    m_storedRead = false;
    RecordsetPtr rs;
    if (!OpenStoredExamStage(rs, YearConnection)) {
        ShowMessage(ProductTitle(), u"Không lấy được thông tin thời gian hệ thống. Yêu cầu bạn thiết lập và mở "
                                    u"lại! <by Đồ&ng ý>"_s);
        SelectedStage = CurrentExam.ExamStatus;
        return;
    }
    try {
        QVariant value;
        if (!IsRecordsetEmpty(rs))
            value = rs->value(u"ExamStatus"_s);
        CloseRecordset(rs);
        bool ok = false;
        const qlonglong stage = value.isNull() ? 0 : value.toLongLong(&ok);
        m_storedRead = true;
        if (ok && stage >= 1 && stage <= 255) {
            m_storedStage = int(stage);
            CurrentExam.ExamStatus = quint8(stage);
            SelectedStage = int(stage);
        } else {
            // No stage stored yet: the exam starts at stage 1. It is
            // written only when the operator confirms it.
            CurrentExam.ExamStatus = 1;
            SelectedStage = 1;
        }
    } catch (...) {
        CaptureError();
        SelectedStage = CurrentExam.ExamStatus;
    }
}

void frmExamTimer::paintStages(int highlighted)
{
    const QColor text = palette().color(QPalette::HighlightedText);
    for (int i = 0; i < 5; ++i) {
        QLabel* label = StageLabels[size_t(i)];
        QPalette p = label->palette();
        p.setColor(QPalette::Window, i + 1 == highlighted ? m_selectedColor : m_normalColor);
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    }
}

QColor frmExamTimer::StageColor(int stage) const
{
    if (stage < 1 || stage > 5)
        return QColor();
    return StageLabels[size_t(stage - 1)]->palette().color(QPalette::Window);
}

void frmExamTimer::Label_Click(int stage)
{
    if (stage < 1 || stage > 5)
        return;
    paintStages(stage);
    SelectedStage = stage;
}

void frmExamTimer::cmdOK_Click()
{
    const bool differsFromMemory = SelectedStage != CurrentExam.ExamStatus;
    const bool differsFromStore = m_storedRead && m_storedStage != SelectedStage;
    if (differsFromMemory || differsFromStore) {
        // The file first: memory and menus follow only a stage that was stored.
        try {
            const int written = WriteExamStage(YearConnection, SelectedStage);
            if (written == 0)
                throw db::DbException(db::ErrorCode::RowNotFound, u"exmInfo holds no exam."_s, u"frmExamTimer"_s,
                                      u"Bản ghi thông tin kỳ thi không có trong dữ liệu."_s);
        } catch (...) {
            ShowErrorNumber(CaptureError(), this, u"cmdOK_Click"_s);
            return;
        }
        m_storedStage = SelectedStage;
        m_storedRead = true;
        CurrentExam.ExamStatus = quint8(SelectedStage);
        UpdateMenuState();
    }
    accept();
}

void frmExamTimer::lblSchoolName_DblClick()
{
    Command1->setVisible(!Command1->isVisibleTo(this));
}

void frmExamTimer::Command1_Click()
{
    if (YearDbPath.isEmpty())
        return;
    if (ShowMessage(ProductTitle(), u"<b>Bạn thực sự muốn khóa sổ thi này bằng mọi giá?<nb><bn Không><by Đồng ý>"_s)
        != msgbox::ResultYes)
        return;
    // The lock asks its own confirmation; when it goes ahead it unloads every
    // window but the main window, this dialog included.
    if (frmSeas* main = frmSeas::instance())
        main->mnuKhoasoKythi_Click();
}

bool frmExamTimer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 5; ++i) {
            if (watched == StageLabels[size_t(i)]) {
                Label_Click(i + 1);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == lblSchoolName) {
        lblSchoolName_DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmExamTimer::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
