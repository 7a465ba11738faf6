#include "print/frmOptPrint.h"

#include "common/DataFont.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<frmOptPrint::Mode> frmOptPrint::s_requested;

namespace {

template<class F>
void step(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

// An upright page bearing a large letter A; turned on its side for landscape.
QPixmap pagePicture(bool landscape)
{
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
    setObjectName(u"frmOptPrint"_s);
    setWindowTitle(u"Cac thong so trang in"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // The mode comes from how the dialog is opened, never from the report
    // code: the print window asks for its mode through load(); a plain load
    // is the main window's command.
    frmPrint* printWindow = Forms::find<frmPrint>();
    m_mode = s_requested.value_or(Mode::OnItsOwn);
    s_requested.reset();
    if (m_mode == Mode::ForPrintWindow) {
        if (printWindow)
            m_printWindowControl = printWindow->VP;
        else
            m_mode = Mode::OnItsOwn;   // no print window to work for
    }

    buildUi();
    loadDialog();
}

frmOptPrint::~frmOptPrint() = default;

frmOptPrint* frmOptPrint::load(Mode mode)
{
    if (frmOptPrint* loaded = Forms::find<frmOptPrint>())
        return loaded;
    s_requested = mode;
    struct Reset
    {
        ~Reset() { s_requested.reset(); }
    } reset;
    return Forms::get<frmOptPrint>();
}

void frmOptPrint::ShowPageSetupCommand()
{
    CurrentReportCode = -1;
    if (frmOptPrint* hidden = Forms::find<frmOptPrint>(); hidden && !hidden->isVisible())
        Forms::unload(hidden);
    frmOptPrint* dlg = load(Mode::OnItsOwn);
    if (dlg->isLoad)
        dlg->exec();
    else
        Forms::unload(dlg);
}

::VP* frmOptPrint::target() const
{
    if (m_mode == Mode::ForPrintWindow && m_printWindowControl)
        return m_printWindowControl.data();
    return VP;
}

bool frmOptPrint::isPoints() const
{
    return pagesetup::unit(PageSetup.UnitMeasure).code == 3;
}

int frmOptPrint::spinMaximum() const
{
    return pagesetup::unit(PageSetup.UnitMeasure).spinMaximum;
}

void frmOptPrint::buildUi()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(u"SSTab1"_s);

    // Tab 0: the six margins.
    auto* marginsPage = new QWidget;
    auto* grid = new QGridLayout(marginsPage);
    const QString captions[6] = {u"Lề trái: "_s, u"Lề phải: "_s, u"Lề trên: "_s, u"Lề dưới: "_s,
                                 u"Lề của Tiêu đề trên: "_s, u"Lề của Tiêu đề dưới: "_s};
    for (int i = 0; i < 6; ++i) {
        lblTieude[size_t(i)] = new QLabel(captions[i], marginsPage);
        lblTieude[size_t(i)]->setObjectName(u"lblTieude_"_s + QString::number(i));
        auto* box = new QLineEdit(marginsPage);
        box->setObjectName(u"txtMargin_"_s + QString::number(i));
        box->setMaxLength(5);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(u"00000"_s) + 16);
        box->installEventFilter(this);
        txtMargin[size_t(i)] = box;
        auto* bar = new QScrollBar(Qt::Vertical, marginsPage);
        bar->setObjectName(u"VSC_"_s + QString::number(i));
        bar->setFixedHeight(box->sizeHint().height());
        bar->setSingleStep(1);
        bar->setPageStep(10);
        VSC[size_t(i)] = bar;
        connect(bar, &QScrollBar::valueChanged, this, [this, i] { spinMoved(i); });
        const int row = i % 3;
        const int col = (i / 3) * 4;
        grid->addWidget(lblTieude[size_t(i)], row, col);
        grid->addWidget(box, row, col + 1);
        grid->addWidget(bar, row, col + 2);
    }
    grid->setColumnMinimumWidth(3, 16);
    lblTieude[6] = new QLabel(marginsPage);
    lblTieude[6]->setObjectName(u"lblTieude_6"_s);
    grid->addWidget(lblTieude[6], 3, 0, 1, 7);
    grid->setRowStretch(4, 1);
    SSTab1->addTab(marginsPage, u"Căn &lề"_s);

    // Tab 1: the page header and footer.
    auto* headerPage = new QWidget;
    auto* hv = new QVBoxLayout(headerPage);
    chkTieude = new QCheckBox(u"&Hiện tiêu đề trang"_s, headerPage);
    chkTieude->setObjectName(u"chkTieude"_s);
    txtHeader = new QLineEdit(headerPage);
    txtHeader->setObjectName(u"txtHeader"_s);
    txtHeader->setMaxLength(50);
    txtFooter = new QLineEdit(headerPage);
    txtFooter->setObjectName(u"txtFooter"_s);
    txtFooter->setMaxLength(50);
    hv->addWidget(chkTieude);
    hv->addWidget(new QLabel(u"Tiêu đề trên: "_s, headerPage));
    hv->addWidget(txtHeader);
    hv->addWidget(new QLabel(u"Tiêu đề dưới: "_s, headerPage));
    hv->addWidget(txtFooter);
    hv->addStretch(1);
    connect(chkTieude, &QCheckBox::toggled, this, [this](bool on) {
        txtHeader->setEnabled(on);
        txtFooter->setEnabled(on);
    });
    SSTab1->addTab(headerPage, u"Tiê&u đề trang"_s);

    // Tab 2: printer, paper and orientation.
    auto* printerPage = new QWidget;
    auto* pv = new QVBoxLayout(printerPage);
    cbPrinter = new QComboBox(printerPage);
    cbPrinter->setObjectName(u"cbPrinter"_s);
    cbPrinter->installEventFilter(this);
    cbPaper = new QComboBox(printerPage);
    cbPaper->setObjectName(u"cbPaper"_s);
    pv->addWidget(new QLabel(u"Tên máy in: "_s, printerPage));
    pv->addWidget(cbPrinter);
    pv->addWidget(new QLabel(u"Kiểu giấy in: "_s, printerPage));
    pv->addWidget(cbPaper);
    auto* orientBox = new QGroupBox(u"Hướng giấy in: "_s, printerPage);
    auto* ov = new QHBoxLayout(orientBox);
    auto* options = new QVBoxLayout;
    const QString orientCaptions[2] = {u"Thẳng đứng"_s, u"Nằm ngang"_s};
    for (int i = 0; i < 2; ++i) {
        optOrient[size_t(i)] = new QRadioButton(orientCaptions[i], orientBox);
        optOrient[size_t(i)]->setObjectName(u"optOrient_"_s + QString::number(i));
        options->addWidget(optOrient[size_t(i)]);
        Picture1[size_t(i)] = new QLabel(orientBox);
        Picture1[size_t(i)]->setObjectName(u"Picture1_"_s + QString::number(i));
        Picture1[size_t(i)]->setPixmap(pagePicture(i == 1));
        Picture1[size_t(i)]->setFixedSize(68, 68);
        Picture1[size_t(i)]->setAlignment(Qt::AlignCenter);
        connect(optOrient[size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                orientationChosen();
        });
    }
    options->addStretch(1);
    ov->addLayout(options, 1);
    ov->addWidget(Picture1[0]);
    ov->addWidget(Picture1[1]);
    pv->addWidget(orientBox);
    pv->addStretch(1);
    SSTab1->addTab(printerPage, u"&Máy in"_s);

    connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            printerChosen();
    });
    connect(cbPaper, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            paperChosen();
    });

    const QString buttonCaptions[3] = {u"&Chấp nhận"_s, u"Đó&ng"_s, u"&Trợ giúp"_s};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(buttonCaptions[i], this);
        b->setObjectName(u"cmdFun_"_s + QString::number(i));
        b->setAutoDefault(i == 0);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdFun_Click(i); });
        cmdFun[size_t(i)] = b;
        buttons->addWidget(b);
    }
    cmdFun[0]->setDefault(true);

    VP = new ::VP(this);
    VP->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmOptPrint::loadDialog()
{
    isLoad = false;
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(),
                    u"<b>Chưa mở CSLD trường!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s);
        return;
    }
    const bool alone = m_mode == Mode::OnItsOwn;
    if (alone) {
        step([] { PageSetup.UnitMeasure = GetDefaultUnitMeasure(); });
        step([] { PageSetup.PrintHeader = GetDefaultPrintHeader(); });
        step([this] { GetDefaultMargins(*VP); });
        step([] { GetDefaultPaperSetup(); });
        SSTab1->setCurrentIndex(2);
    }
    step([this] {
        // The header and footer print in the data font.
        QFont f = font();
        if (!DataFont.name.isEmpty())
            f.setFamily(DataFont.name);
        f.setPointSizeF(9.75);
        txtHeader->setFont(f);
        txtFooter->setFont(f);
    });
    step([this] {
        const float values[6] = {PageSetup.LeftMargin,   PageSetup.RightMargin,  PageSetup.TopMargin,
                                 PageSetup.BottomMargin, PageSetup.HeaderMargin, PageSetup.FooterMargin};
        for (int i = 0; i < 6; ++i)
            txtMargin[size_t(i)]->setText(pagesetup::numberText(values[i]));
    });
    step([this] {
        chkTieude->setChecked(PageSetup.PrintHeader);
        txtHeader->setEnabled(PageSetup.PrintHeader);
        txtFooter->setEnabled(PageSetup.PrintHeader);
    });
    step([this] {
        txtHeader->setText(PageSetup.HeaderText);
        txtFooter->setText(PageSetup.FooterText);
    });
    step([this] {
        m_filling = true;
        cbPrinter->clear();
        const QStringList printers = target()->Printers();
        cbPrinter->addItems(printers);
        int chosen = int(printers.indexOf(PageSetup.PrintName));
        if (chosen < 0 && !printers.isEmpty())
            chosen = 0;
        cbPrinter->setCurrentIndex(chosen);
        m_filling = false;
        printerChosen();
    });
    step([this] { LoadPaperSizes(); });
    step([this, alone] {
        target()->setOrientation(PageSetup.Orientation == 1 ? vp::Portrait : vp::Landscape);
        if (alone)
            if (frmPrint* printWindow = Forms::find<frmPrint>())
                Forms::unload(printWindow);
    });
    step([this] {
        const bool portrait = target()->Orientation() == vp::Portrait;
        optOrient[portrait ? 0 : 1]->setChecked(true);
        Picture1[0]->setVisible(portrait);
        Picture1[1]->setVisible(!portrait);
    });
    step([this] {
        const int maximum = spinMaximum();
        for (int i = 0; i < 6; ++i) {
            QScrollBar* bar = VSC[size_t(i)];
            bar->setRange(0, maximum);
            double v = 0;
            if (!pagesetup::readNumber(txtMargin[size_t(i)]->text(), &v))
                continue;
            const double position = isPoints() ? maximum - v : maximum - 10.0 * v;
            if (position >= 0 && position <= maximum)
                bar->setValue(int(std::lround(position)));
        }
        lblTieude[6]->setText(pagesetup::unit(PageSetup.UnitMeasure).label);
    });
    step([this, alone] {
        const QString text = alone ? VP->CurrentPrinter() : target()->CurrentPrinter();
        QString shown = text;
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
        for (int code = 1; code < names.size(); ++code)
            if (control->PaperSizeSupported(code))
                cbPaper->addItem(names.at(code), code);
    } catch (...) {
        // The list stays as far as it got.
    }
    if (cbPrinter->count() == 0) {
        cbPaper->setCurrentIndex(-1);
        cbPaper->setEnabled(false);
        m_filling = false;
        return;
    }
    int chosen = cbPaper->findData(int(PageSetup.PaperType));
    cbPaper->setEnabled(true);
    if (chosen < 0)
        chosen = cbPaper->count() > 0 ? 0 : -1;
    cbPaper->setCurrentIndex(chosen);
    m_filling = false;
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
    const QString current = m_mode == Mode::OnItsOwn ? VP->CurrentPrinter() : PageSetup.PrintName;
    if (name == current)
        return;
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
    txtMargin[size_t(index)]->setText(isPoints() ? QString::number(maximum - position)
                                                 : pagesetup::numberText(float(maximum - position) / 10.0f));
}

bool frmOptPrint::ValidateMargin(int index)
{
    double v = 0;
    if (!pagesetup::readNumber(txtMargin[size_t(index)]->text(), &v))
        return true;
    const int maximum = spinMaximum();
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
                SSTab1->setCurrentIndex(0);
                txtMargin[size_t(i)]->setFocus();
                return;
            }
        SavePrintSettings(choice());
        if (frmPrint* printWindow = Forms::find<frmPrint>())
            printWindow->Set_Info();
    }
    Forms::unload(this);
}

void frmOptPrint::reject()
{
    QDialog::reject();
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

bool frmOptPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        if (watched == cbPrinter && printable)
            return true;   // the printer is chosen from the list only
        for (QLineEdit* box : txtMargin)
            if (watched == box && printable && !text.at(0).isDigit() && text.at(0) != u'.')
                return true;   // digits and the point only
    } else if (event->type() == QEvent::FocusOut && isLoad) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        const bool leavingDialog = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                                   || !next || next->window() != this;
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
