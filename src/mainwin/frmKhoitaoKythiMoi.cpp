#include "mainwin/frmKhoitaoKythiMoi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/MainWindowState.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageBoxHost.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int HelpContextNewExam = 2;

const QString WriteFailedMessage =
    u"Lỗi trong <b>Procedure : cmdChapnhan_Click() (Ghi dữ liệu Khởi tạo kỳ thi mới)<nb>!<bo Đồ&ng ý><ie>"_s;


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

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& text)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(name);
    return o;
}

} // namespace

frmKhoitaoKythiMoi::frmKhoitaoKythiMoi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmKhoitaoKythiMoi"_s);
    setWindowTitle(u"Khoi tao ky thi moi"_s);
    setModal(true);
    buildWindow();
    load();
}

void frmKhoitaoKythiMoi::buildWindow()
{
    QFont own = font();
    own.setPointSizeF(9.75);
    setFont(own);

    lblMaKythi = label(this, u"lblMaKythi"_s, u"Mã kỳ thi :"_s);
    txtMaKythi = new QLineEdit(this);
    txtMaKythi->setObjectName(u"txtMaKythi"_s);
    txtMaKythi->setMaxLength(ExamCodeMaxLength);
    lblNgayBatdau = label(this, u"lblNgayBatdau"_s, u"Ngày bắt đầu :"_s);
    dtpNgayBatdau = new QDateEdit(this);
    dtpNgayBatdau->setObjectName(u"dtpNgayBatdau"_s);
    dtpNgayBatdau->setCalendarPopup(true);
    lblTenKythi = label(this, u"lblTenKythi"_s, u"Tên kỳ thi :"_s);
    txtTenKythi = new QLineEdit(this);
    txtTenKythi->setObjectName(u"txtTenKythi"_s);
    txtTenKythi->setMaxLength(ExamNameMaxLength);
    lblMucdichDoituong = label(this, u"lblMucdichDoituong"_s, u"Mục đích, đối tượng :"_s);
    txtMucdichDoituong = new QPlainTextEdit(this);
    txtMucdichDoituong->setObjectName(u"txtMucdichDoituong"_s);
    txtMucdichDoituong->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMucdichDoituong->setTabChangesFocus(true);
    txtMucdichDoituong->setFixedHeight(txtMucdichDoituong->fontMetrics().lineSpacing() * 3 + 12);
    connect(txtMucdichDoituong, &QPlainTextEdit::textChanged, this, [this] {
        // A multi-line box has no length limit of its own.
        const QString text = txtMucdichDoituong->toPlainText();
        if (text.size() > ExamObjectiveMaxLength) {
            QSignalBlocker block(txtMucdichDoituong);
            txtMucdichDoituong->setPlainText(text.left(ExamObjectiveMaxLength));
            txtMucdichDoituong->moveCursor(QTextCursor::End);
        }
    });

    fraTTHethongKythi = new QGroupBox(u"Thông tin hệ thống kỳ thi"_s, this);
    fraTTHethongKythi->setObjectName(u"fraTTHethongKythi"_s);
    QFont bold = own;
    bold.setBold(true);
    fraTTHethongKythi->setFont(bold);
    // The frame's own caption is bold, its contents are not.
    auto* system = new QWidget(fraTTHethongKythi);
    QFont plain = own;
    plain.setBold(false);   // set explicitly, so that it is not taken from the frame
    system->setFont(plain);

    lblKieuDLHocsinh = label(system, u"lblKieuDLHocsinh"_s, u"Kiểu dữ liệu học sinh thi :"_s);
    optDLHocsinhBRV = option(system, u"optDLHocsinhBRV"_s, u"Brevant"_s);
    lblGhichuBRV = label(system, u"lblGhichuBRV"_s, u"(Thi trong năm học)"_s);
    optDLHocsinhNhapmoi = option(system, u"optDLHocsinhNhapmoi"_s, u"Nhập mới"_s);
    lblGhichuNhapmoi = label(system, u"lblGhichuNhapmoi"_s, u"(Thi kiểm tra tuyển sinh đầu năm)"_s);
    auto* dataTypes = new QButtonGroup(this);
    dataTypes->addButton(optDLHocsinhBRV, 0);
    dataTypes->addButton(optDLHocsinhNhapmoi, 1);
    connect(dataTypes, &QButtonGroup::idClicked, this, [this](int id) { working.examDataType = quint8(id); });

    lblKyhieuDauSBD = label(system, u"lblKyhieuDauSBD"_s, u"Ký hiệu đầu SBD :"_s);
    txtKyhieuDauSBD = new QLineEdit(system);
    txtKyhieuDauSBD->setObjectName(u"txtKyhieuDauSBD"_s);
    txtKyhieuDauSBD->setMaxLength(3);
    txtKyhieuDauSBD->setValidator(new PrefixValidator(txtKyhieuDauSBD));
    txtKyhieuDauSBD->setMaximumWidth(60);

    lblKieuLamtronDiem = label(system, u"lblKieuLamtronDiem"_s, u"Kiểu làm tròn điểm số :"_s);
    cboKieuLamtronDiem = new QComboBox(system);
    cboKieuLamtronDiem->setObjectName(u"cboKieuLamtronDiem"_s);
    cboKieuLamtronDiem->setEditable(false);
    connect(cboKieuLamtronDiem, &QComboBox::activated, this, &frmKhoitaoKythiMoi::cboKieuLamtronDiem_Click);

    lblSoChusoTP = label(system, u"lblSoChusoTP"_s, u"Số chữ số thập phân điểm :"_s);
    txtSoChusoTP = new QLineEdit(system);
    txtSoChusoTP->setObjectName(u"txtSoChusoTP"_s);
    txtSoChusoTP->setMaxLength(1);
    txtSoChusoTP->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]?"_s), txtSoChusoTP));
    txtSoChusoTP->setMaximumWidth(30);

    const ExamOptionGroups groups = BuildExamOptionGroups(system, u"fraDanhphachBaithi"_s, u"fraKieuNhapDiemthi"_s, u"Kiểu nhập điểm thi:"_s);
    fraDanhphachBaithi = groups.anonymisation;
    optKhongPhach = groups.optKhongPhach;
    optDanhPhach = groups.optDanhPhach;
    fraKieuNhapDiemthi = groups.markInput;
    optSBDPhongthi = groups.optSBDPhongthi;
    optHotenPhongthi = groups.optHotenPhongthi;
    optPhachTuibaithi = groups.optPhachTuibaithi;
    connect(optKhongPhach, &QRadioButton::clicked, this, &frmKhoitaoKythiMoi::optKhongPhach_Click);
    connect(optDanhPhach, &QRadioButton::clicked, this, &frmKhoitaoKythiMoi::optDanhPhach_Click);
    connect(groups.markTypes, &QButtonGroup::idClicked, this, [this](int id) { working.markInputType = quint8(id); });

    cmdTrogiup = new QPushButton(u"&Trợ giúp"_s, this);
    cmdTrogiup->setObjectName(u"cmdTrogiup"_s);
    cmdTrogiup->setAutoDefault(false);
    cmdChapnhan = new QPushButton(u"&Chấp nhận"_s, this);
    cmdChapnhan->setObjectName(u"cmdChapnhan"_s);
    cmdChapnhan->setDefault(true);
    cmdHuylenh = new QPushButton(u"&Hủy lệnh"_s, this);
    cmdHuylenh->setObjectName(u"cmdHuylenh"_s);
    cmdHuylenh->setAutoDefault(false);
    QFont buttonFont = own;
    buttonFont.setPointSizeF(8.25);
    buttonFont.setBold(true);
    for (QPushButton* b : {cmdTrogiup, cmdChapnhan, cmdHuylenh})
        b->setFont(buttonFont);
    connect(cmdTrogiup, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(HelpContextNewExam, this); });
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmKhoitaoKythiMoi::cmdChapnhan_Click);
    connect(cmdHuylenh, &QPushButton::clicked, this, &QDialog::reject);

    // The shared rounding and anonymisation behaviour works on these controls.
    options.cboKieuLamtronDiem = cboKieuLamtronDiem;
    options.lblSoChusoTP = lblSoChusoTP;
    options.txtSoChusoTP = txtSoChusoTP;
    options.optPhachTuibaithi = optPhachTuibaithi;
    options.optSBDPhongthi = optSBDPhongthi;
    options.optHotenPhongthi = optHotenPhongthi;

    // Layout.
    auto* top = new QGridLayout;
    top->addWidget(lblMaKythi, 0, 0);
    top->addWidget(txtMaKythi, 0, 1);
    top->addWidget(lblNgayBatdau, 0, 2);
    top->addWidget(dtpNgayBatdau, 0, 3);
    top->addWidget(lblTenKythi, 1, 0);
    top->addWidget(txtTenKythi, 1, 1, 1, 3);
    top->addWidget(lblMucdichDoituong, 2, 0, Qt::AlignTop);
    top->addWidget(txtMucdichDoituong, 2, 1, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto* sys = new QGridLayout(system);
    sys->setContentsMargins(0, 0, 0, 0);
    sys->addWidget(lblKieuDLHocsinh, 0, 0, 1, 4);
    sys->addWidget(optDLHocsinhBRV, 1, 0);
    sys->addWidget(lblGhichuBRV, 1, 1, 1, 3);
    sys->addWidget(optDLHocsinhNhapmoi, 2, 0);
    sys->addWidget(lblGhichuNhapmoi, 2, 1, 1, 3);
    sys->addWidget(lblKyhieuDauSBD, 3, 0);
    sys->addWidget(txtKyhieuDauSBD, 3, 1);
    sys->addWidget(lblKieuLamtronDiem, 4, 0);
    sys->addWidget(cboKieuLamtronDiem, 4, 1);
    sys->addWidget(lblSoChusoTP, 4, 2);
    sys->addWidget(txtSoChusoTP, 4, 3);
    sys->addWidget(fraDanhphachBaithi, 5, 0, 1, 2);
    sys->addWidget(fraKieuNhapDiemthi, 5, 2, 1, 2);
    auto* frame = new QVBoxLayout(fraTTHethongKythi);
    frame->addWidget(system);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTrogiup);
    buttons->addStretch(1);
    buttons->addWidget(cmdChapnhan);
    buttons->addWidget(cmdHuylenh);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraTTHethongKythi);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmKhoitaoKythiMoi::load()
{
    isLoaded = false;
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(), u"<b>Chưa mở CSDL trường!<nb><br>Không thể thực hiện được chức năng này."
                                    u"<ix><bo Đóng>"_s);
        return;
    }
    try {
        ApplyDataFont(this, DataFont.name, 10);
        cboKieuLamtronDiem->clear();
        for (const ExamRoundingChoice& c : ExamRoundingChoices)
            cboKieuLamtronDiem->addItem(QString::fromUtf16(c.text));
        cboKieuLamtronDiem->setCurrentIndex(2);
        cboKieuLamtronDiem_Click(2);
        optDLHocsinhBRV->setChecked(true);
        working.examDataType = 0;
        optSBDPhongthi->setChecked(true);
        working.markInputType = 1;
        dtpNgayBatdau->setDisplayFormat(u"dd/MM/yyyy"_s);
        dtpNgayBatdau->setDate(QDate::currentDate());
        optKhongPhach->setChecked(true);
        optKhongPhach_Click();
    } catch (...) {
        CaptureError();
        ShowMessage(ProductTitle(),
                    u"Lỗi trong <b>Procedure : Form_Load() của frmKhoitaoKythiMoi<nb>!<bo Đó&ng><ie>"_s);
        return;
    }
    isLoaded = true;
}

void frmKhoitaoKythiMoi::cboKieuLamtronDiem_Click(int index)
{
    options.cboKieuLamtronDiem_Click(index);
}

void frmKhoitaoKythiMoi::optKhongPhach_Click()
{
    options.optKhongPhach_Click();
}

void frmKhoitaoKythiMoi::optDanhPhach_Click()
{
    options.optDanhPhach_Click();
}

ExamSettings frmKhoitaoKythiMoi::Input() const
{
    ExamSettings e = working;
    e.code = txtMaKythi->text();
    e.name = txtTenKythi->text();
    e.date = dtpNgayBatdau->date();
    e.objective = txtMucdichDoituong->toPlainText();
    e.prefix = txtKyhieuDauSBD->text();
    // The decimals box, while shown, gives the number of decimals (a blank box 0).
    if (!txtSoChusoTP->isHidden())
        e.decimalMark = quint8(txtSoChusoTP->text().trimmed().toInt());
    return e;
}

void frmKhoitaoKythiMoi::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

void frmKhoitaoKythiMoi::cmdChapnhan_Click()
{
    BusyPointer busy;
    const ExamSettings exam = Input();

    QString heldExam;
    ExamCreationCheck check = ExamCreationCheck::Ok;
    try {
        check = CheckNewExam(YearConnection, exam, DataCharset, &heldExam);
    } catch (const db::DbException& e) {
        SetLastError(e);
        MessageBoxHost::ShowPlain(ProductTitle(), e.description() + u'\n' + e.source());
        ShowMessage(ProductTitle(), WriteFailedMessage);
        return;
    }
    if (check != ExamCreationCheck::Ok) {
        ShowMessage(ProductTitle(), ExamCreationMessage(check, heldExam));
        if (check == ExamCreationCheck::MissingName) {
            txtTenKythi->setFocus();
        } else if (check != ExamCreationCheck::ExamInTables) {
            txtMaKythi->setFocus();
            if (check != ExamCreationCheck::MissingCode)
                txtMaKythi->selectAll();
        }
        return;
    }

    try {
        CreateExam(YearConnection, SchoolDbPath, CurrentSchoolYear, DataVersionText, exam, DataCharset);
    } catch (...) {
        CaptureError();
        ShowMessage(ProductTitle(), WriteFailedMessage);
        return;
    }

    // The working exam is now the new row, read whole: nothing of an exam
    // loaded earlier in the run stays behind in CurrentExam.
    CurrentExam = ExamInfo();
    LoadCurrentExamInfo(YearConnection);
    ExamDataStatus = 1;
    dataHost().setCaption(MainWindowCaption());
    accept();
}
