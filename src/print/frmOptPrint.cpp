/*
 * Page set-up dialog with six margin boxes, each paired with a vertical scroll bar, a header and
 * footer switch with its two texts, and choices of printer, paper and orientation. The constructor
 * takes its mode from s_requested, which load() sets. In ForPrintWindow mode, printer, paper and
 * orientation changes go to the print window's VP control; otherwise they go to the dialog's own
 * VP. loadDialog fills the controls from PageSetup, reading the saved defaults first when the
 * dialog works on its own, while m_filling and isLoad hold the change handlers back. Accepting
 * checks every margin, passes choice() to SavePrintSettings and refreshes an open print window.
 */
#include "print/frmOptPrint.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Carries the mode from load() to the constructor; both clear it, so it is empty at all other
// times.
std::optional<frmOptPrint::Mode> frmOptPrint::s_requested;

namespace {

// An upright page bearing a large letter A; turned on its side for landscape.
QPixmap pagePicture(bool landscape)
{
    // 48 by 64 pixels; the landscape copy, turned a quarter turn, is 64 by 48.
    QPixmap pix(48, 64);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 2, 44, 60));
        QFont f(u"Liberation Serif"_s);
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(2, 2, 44, 60), Qt::AlignCenter, u"A"_s);
    }
    if (landscape)
        pix = pix.transformed(QTransform().rotate(-90));
    return pix;
}

} // namespace

frmOptPrint::frmOptPrint()
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Gathers the numbered widgets so that index i of each array names the same margin, in
    // PageSetupRecord order: left, right, top, bottom, header, footer.
    txtMargin = {txtMargin_0, txtMargin_1, txtMargin_2, txtMargin_3, txtMargin_4, txtMargin_5};
    VSC = {VSC_0, VSC_1, VSC_2, VSC_3, VSC_4, VSC_5};
    lblTieude = {lblTieude_0, lblTieude_1, lblTieude_2, lblTieude_3, lblTieude_4, lblTieude_5, lblTieude_6};
    optOrient = {optOrient_0, optOrient_1};
    Picture1 = {Picture1_0, Picture1_1};
    cmdFun = {cmdFun_0, cmdFun_1, cmdFun_2};
    // A margin box holds five digits; its spin bar is as high as the box.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* box = txtMargin[size_t(i)];
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(u"00000"_s) + 16);
        VSC[size_t(i)]->setFixedHeight(box->sizeHint().height());
    }

    // The mode comes from how the dialog is opened, never from the report
    // code: the print window asks for its mode through load(); a plain load
    // is the main window's command.
    frmPrint* printWindow = Forms::find<frmPrint>();
    // Reading and clearing the mode here means a dialog created without load() works on its own.
    m_mode = s_requested.value_or(Mode::OnItsOwn);
    s_requested.reset();
    if (m_mode == Mode::ForPrintWindow) {
        if (printWindow)
            m_printWindowControl = printWindow->VP;
        else
            m_mode = Mode::OnItsOwn;   // no print window to work for
    }

    // The handlers are connected before loadDialog, so its changes to the check box and
    // orientation buttons run their handlers, while isLoad and m_filling keep the spin and list
    // handlers idle.
    wireUi();
    loadDialog();
}

frmOptPrint::~frmOptPrint() = default;

frmOptPrint* frmOptPrint::load(Mode mode)
{
    // An open dialog is returned with the mode it already has, and the requested mode is ignored.
    if (frmOptPrint* loaded = Forms::find<frmOptPrint>())
        return loaded;
    s_requested = mode;
    // Clears s_requested on every way out of Forms::get, a throw included, so a stale mode never
    // reaches a later dialog.
    struct Reset
    {
        ~Reset() { s_requested.reset(); }
    } reset;
    return Forms::get<frmOptPrint>();
}

void frmOptPrint::ShowPageSetupCommand()
{
    CurrentReportCode = ReportCode::PageSetupAlone;
    // load() would return a loaded but hidden dialog with its old mode, so that dialog is unloaded
    // to get a fresh one working on its own.
    if (frmOptPrint* hidden = Forms::find<frmOptPrint>(); hidden && !hidden->isVisible())
        Forms::unload(hidden);
    frmOptPrint* dlg = load(Mode::OnItsOwn);
    // isLoad is false when loadDialog stopped early, and the dialog is then unloaded without being
    // shown.
    if (dlg->isLoad)
        dlg->exec();
    else
        Forms::unload(dlg);
}

::VP* frmOptPrint::target() const
{
    // Falls back to the dialog's own control once the print window's control is no longer set.
    if (m_mode == Mode::ForPrintWindow && m_printWindowControl)
        return m_printWindowControl.data();
    return VP;
}

bool frmOptPrint::isPoints() const
{
    // Unit code 3 is points: margins are whole numbers and the spin bars step by 1, while the
    // other units step by tenths.
    return pagesetup::unit(PageSetup.UnitMeasure).code == 3;
}

int frmOptPrint::spinMaximum() const
{
    return pagesetup::unit(PageSetup.UnitMeasure).spinMaximum;
}

void frmOptPrint::wireUi()
{
    for (int i = 0; i < 6; ++i) {
        // The filter limits what the margin boxes and the printer list accept, and it checks a
        // margin when its box loses focus.
        txtMargin[size_t(i)]->installEventFilter(this);
        connect(VSC[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { spinMoved(i); });
        connect(txtMargin[size_t(i)], &QLineEdit::textEdited, this, [this, i] { marginTyped(i); });
    }
    connect(chkTieude, &QCheckBox::toggled, this, [this](bool on) {
        txtHeader->setEnabled(on);
        txtFooter->setEnabled(on);
    });
    cbPrinter->installEventFilter(this);
    // m_filling is set while the lists are filled in code, so only choices made in the dialog
    // reach these handlers.
    connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            printerChosen();
    });
    connect(cbPaper, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            paperChosen();
    });
    for (int i = 0; i < 2; ++i) {
        Picture1[size_t(i)]->setPixmap(pagePicture(i == 1));
        connect(optOrient[size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                orientationChosen();
        });
    }
    for (int i = 0; i < 3; ++i)
        connect(cmdFun[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdFun_Click(i); });
}

void frmOptPrint::loadDialog()
{
    // Stays false until the end, so an early return leaves the dialog marked as not loaded and the
    // spin handlers idle.
    isLoad = false;
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(),
                    u"<b>Chưa mở CSLD trường!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s);
        return;
    }
    const bool alone = m_mode == Mode::OnItsOwn;
    // Working on its own, the dialog starts from the saved defaults; for the print window it shows
    // PageSetup as that window left it.
    if (alone) {
        IgnoreFailure([] { PageSetup.UnitMeasure = GetDefaultUnitMeasure(); });
        IgnoreFailure([] { PageSetup.PrintHeader = GetDefaultPrintHeader(); });
        IgnoreFailure([this] { GetDefaultMargins(*VP); });
        IgnoreFailure([] { GetDefaultPaperSetup(); });
        SSTab1->setCurrentIndex(2);
    }
    IgnoreFailure([this] {
        // The header and footer print in the data font.
        QFont f = font();
        if (!DataFont.name.isEmpty())
            f.setFamily(DataFont.name);
        f.setPointSizeF(9.75);
        txtHeader->setFont(f);
        txtFooter->setFont(f);
    });
    IgnoreFailure([this] {
        const float values[6] = {PageSetup.LeftMargin,   PageSetup.RightMargin,  PageSetup.TopMargin,
                                 PageSetup.BottomMargin, PageSetup.HeaderMargin, PageSetup.FooterMargin};
        for (int i = 0; i < 6; ++i)
            txtMargin[size_t(i)]->setText(pagesetup::numberText(values[i]));
    });
    IgnoreFailure([this] {
        chkTieude->setChecked(PageSetup.PrintHeader);
        txtHeader->setEnabled(PageSetup.PrintHeader);
        txtFooter->setEnabled(PageSetup.PrintHeader);
    });
    IgnoreFailure([this] {
        txtHeader->setText(PageSetup.HeaderText);
        txtFooter->setText(PageSetup.FooterText);
    });
    IgnoreFailure([this] {
        m_filling = true;
        cbPrinter->clear();
        const QStringList printers = target()->Printers();
        cbPrinter->addItems(printers);
        // A saved printer missing from the list falls back to the first entry, and an empty list
        // leaves no selection; printerChosen is then called once, since its signal was held back.
        int chosen = int(printers.indexOf(PageSetup.PrintName));
        if (chosen < 0 && !printers.isEmpty())
            chosen = 0;
        cbPrinter->setCurrentIndex(chosen);
        m_filling = false;
        printerChosen();
    });
    IgnoreFailure([this] { LoadPaperSizes(); });
    IgnoreFailure([this, alone] {
        // Any value but 1 counts as landscape. When working on its own, the dialog also unloads an
        // open print window.
        target()->setOrientation(PageSetup.Orientation == 1 ? vp::Portrait : vp::Landscape);
        if (alone)
            if (frmPrint* printWindow = Forms::find<frmPrint>())
                Forms::unload(printWindow);
    });
    IgnoreFailure([this] {
        const bool portrait = target()->Orientation() == vp::Portrait;
        optOrient[portrait ? 0 : 1]->setChecked(true);
        Picture1[0]->setVisible(portrait);
        Picture1[1]->setVisible(!portrait);
    });
    IgnoreFailure([this] {
        const int maximum = spinMaximum();
        for (int i = 0; i < 6; ++i) {
            QScrollBar* bar = VSC[size_t(i)];
            bar->setRange(0, maximum);
            double v = 0;
            if (!pagesetup::readNumber(txtMargin[size_t(i)]->text(), &v))
                continue;
            // The bar runs upside down because a vertical bar's value grows downward: the position
            // is the maximum minus the margin (in tenths, except for points), so the up arrow
            // raises the margin. With a maximum of 200, a margin of 2.5 cm sits at 175. A box
            // holding no number, or a value beyond the range, leaves the bar where it was set.
            const double position = isPoints() ? maximum - v : maximum - 10.0 * v;
            if (position >= 0 && position <= maximum)
                bar->setValue(int(std::lround(position)));
        }
        lblTieude[6]->setText(pagesetup::unit(PageSetup.UnitMeasure).label);
    });
    IgnoreFailure([this, alone] {
        const QString text = alone ? VP->CurrentPrinter() : target()->CurrentPrinter();
        QString shown = text;
        // Working on its own, a saved printer name that matches a list entry, ignoring case, wins
        // over the control's current printer.
        if (alone && !PageSetup.PrintName.isEmpty())
            for (int i = 0; i < cbPrinter->count(); ++i)
                if (cbPrinter->itemText(i).compare(PageSetup.PrintName, Qt::CaseInsensitive) == 0)
                    shown = PageSetup.PrintName;
        for (int i = 0; i < cbPrinter->count(); ++i)
            if (cbPrinter->itemText(i).compare(shown, Qt::CaseInsensitive) == 0) {
                m_filling = true;
                cbPrinter->setCurrentIndex(i);
                m_filling = false;
                break;
            }
        if (alone)
            PageSetup.PrintName = cbPrinter->currentText();
    });
    isLoad = true;
}

void frmOptPrint::LoadPaperSizes()
{
    m_filling = true;
    try {
        cbPaper->clear();
        ::VP* control = target();
        const QStringList names = pagesetup::PaperNames();
        // The index into PaperNames is the paper code. Entry 0 is skipped, and each offered size
        // keeps its code as item data.
        for (int code = 1; code < names.size(); ++code)
            if (control->PaperSizeSupported(code))
                cbPaper->addItem(names.at(code), code);
    } catch (...) {
        // The list stays as far as it got.
    }
    // With no printer, the paper list is disabled and left without a selection.
    if (cbPrinter->count() == 0) {
        cbPaper->setCurrentIndex(-1);
        cbPaper->setEnabled(false);
        m_filling = false;
        return;
    }
    int chosen = cbPaper->findData(int(PageSetup.PaperType));
    cbPaper->setEnabled(true);
    // A saved paper size that the printer does not offer falls back to the first offered size.
    if (chosen < 0)
        chosen = cbPaper->count() > 0 ? 0 : -1;
    cbPaper->setCurrentIndex(chosen);
    m_filling = false;
    // Called directly because the index change above was made with m_filling set.
    paperChosen();
}

void frmOptPrint::paperChosen()
{
    if (cbPaper->currentIndex() < 0)
        return;
    const int code = cbPaper->currentData().toInt();
    if (code != target()->PaperSize())
        target()->setPaperSize(code);
}

void frmOptPrint::printerChosen()
{
    if (cbPrinter->currentIndex() < 0)
        return;
    const QString name = cbPrinter->currentText();
    // Working on its own, the choice is compared with the control's printer; for the print window,
    // with the run's printer. Picking the current printer changes nothing.
    const QString current = m_mode == Mode::OnItsOwn ? VP->CurrentPrinter() : PageSetup.PrintName;
    if (name == current)
        return;
    // When the printer cannot be set, PageSetup.PrintName and the paper list stay as they were.
    if (!target()->setCurrentPrinter(name)) {
        ShowMessage(ProductTitle(), u"Lỗi trong khi lấy thông tin máy in!<br>Đề nghị kiểm tra/cài đặt lại máy "
                                    "in.<bo Đồ&ng ý><ie>"_s);
        return;
    }
    PageSetup.PrintName = name;
    LoadPaperSizes();
}

void frmOptPrint::orientationChosen()
{
    const bool portrait = optOrient[0]->isChecked();
    Picture1[0]->setVisible(portrait);
    Picture1[1]->setVisible(!portrait);
}

void frmOptPrint::spinMoved(int index)
{
    if (!isLoad)
        return;
    const int maximum = spinMaximum();
    const int position = VSC[size_t(index)]->value();
    // setText does not emit textEdited, so this never calls marginTyped back. With a maximum of
    // 200, position 175 shows 2.5.
    txtMargin[size_t(index)]->setText(isPoints() ? QString::number(maximum - position)
                                                 : pagesetup::numberText(float(maximum - position) / 10.0f));
}

void frmOptPrint::marginTyped(int index)
{
    // The spin bar moves to the typed value, without writing it back, so that
    // its arrows step from what is in the box; a value beyond its range puts
    // it at that end, and a box holding no number leaves it where it is.
    double v = 0;
    if (!isLoad || !pagesetup::readNumber(txtMargin[size_t(index)]->text(), &v))
        return;
    const int maximum = spinMaximum();
    const double position = isPoints() ? maximum - v : maximum - 10.0 * v;
    QScrollBar* bar = VSC[size_t(index)];
    const QSignalBlocker quiet(bar);
    bar->setValue(int(std::lround(std::clamp(position, 0.0, double(maximum)))));
}

bool frmOptPrint::ValidateMargin(int index)
{
    double v = 0;
    // A box that holds no number passes; only a number out of range is refused.
    if (!pagesetup::readNumber(txtMargin[size_t(index)]->text(), &v))
        return true;
    const int maximum = spinMaximum();
    // The value is compared in the bar's own steps, so 2.54 cm rounds to 25 tenths.
    const double scaled = isPoints() ? std::nearbyint(v) : std::nearbyint(v * 10.0);
    if (scaled >= VSC[size_t(index)]->minimum() && scaled <= maximum)
        return true;
    const QString limit = isPoints() ? QString::number(maximum) : pagesetup::numberText(float(maximum) / 10.0f);
    ShowMessage(ProductTitle(), u"Giá trị không được nhỏ hơn 0 hoặc lớn hơn "_s + limit + u"!<bo Đó&ng><ie>"_s);
    return false;
}

pagesetup::Choice frmOptPrint::choice() const
{
    pagesetup::Choice c;
    for (int i = 0; i < 6; ++i)
        c.margins[size_t(i)] = txtMargin[size_t(i)]->text().trimmed();
    c.printHeader = chkTieude->isChecked();
    c.headerText = txtHeader->text();
    c.footerText = txtFooter->text();
    c.portrait = optOrient[0]->isChecked();
    // 0 when no paper size is selected.
    c.paperCode = cbPaper->currentIndex() >= 0 ? cbPaper->currentData().toInt() : 0;
    return c;
}

void frmOptPrint::cmdFun_Click(int index)
{
    if (index == 0) {
        // Enter accepts without leaving the box being typed in: every box is
        // checked here as well.
        for (int i = 0; i < 6; ++i)
            if (!ValidateMargin(i)) {
                // Shows the first tab and puts the focus on the first refused box.
                SSTab1->setCurrentIndex(0);
                txtMargin[size_t(i)]->setFocus();
                return;
            }
        SavePrintSettings(choice());
        // An open print window picks up the new settings through Set_Info.
        if (frmPrint* printWindow = Forms::find<frmPrint>())
            printWindow->Set_Info();
    }
    // Buttons 1 and 2 come straight here and close the dialog without saving.
    Forms::unload(this);
}

void frmOptPrint::reject()
{
    QDialog::reject();
    // Unloads the dialog unless it is already unloaded.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

bool frmOptPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        // Keys without printable text, such as Backspace and the arrows, always pass.
        if (watched == cbPrinter && printable)
            return true;   // the printer is chosen from the list only
        for (QLineEdit* box : txtMargin) {
            if (watched != box || !printable)
                continue;
            if (text.at(0) == u',') {
                // A comma typed as the decimal separator is the point.
                QKeyEvent point(QEvent::KeyPress, Qt::Key_Period,
                                static_cast<QKeyEvent*>(event)->modifiers(), u"."_s);
                QApplication::sendEvent(box, &point);
                return true;
            }
            if (!text.at(0).isDigit() && text.at(0) != u'.')
                return true;   // digits and the point only
        }
    } else if (event->type() == QEvent::FocusOut && isLoad) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // Switching to another window, opening a popup or moving the focus outside the dialog does
        // not check the margin.
        const bool leavingDialog = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                                   || !next || next->window() != this;
        // Moving to buttons 1 or 2, which close without saving, skips the check so they can still
        // be clicked while a value is out of range.
        if (!leavingDialog && next != cmdFun[1] && next != cmdFun[2]) {
            for (int i = 0; i < 6; ++i) {
                QLineEdit* box = txtMargin[size_t(i)];
                if (watched == box && !ValidateMargin(i))
                    QTimer::singleShot(0, box, [box] {
                        box->setFocus();
                        box->selectAll();
                    });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
