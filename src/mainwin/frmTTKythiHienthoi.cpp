#include "mainwin/frmTTKythiHienthoi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/frmDSKythi.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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

constexpr int HelpContextExamInformation = 3;
constexpr int NameMaxLength = 50;
constexpr int ObjectiveMaxLength = 255;

const QString LoadFailedMessage =
    u"Lỗi trong <b>Procedure : Form_Load() của frmTTKythiHienthoi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString SaveFailedMessage =
    u"Lỗi trong <b>Procedure : cmdChapnhan_Click() (Ghi dữ liệu Thông tin kỳ thi hiện thời)<nb>!<bo Đó&ng><ie>"_s;

// The candidate-number prefix: digits pass, letters pass as capitals,
// anything else is dropped.
class PrefixValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        if (input.size() > 3)
            return Invalid;
        for (const QChar c : input)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
                return Invalid;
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

QLineEdit* textBox(QWidget* parent, const QString& name, int maxLength)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    if (maxLength > 0)
        t->setMaxLength(maxLength);
    return t;
}

QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

// A stored byte; not set when it is Null or does not convert to a byte.
std::optional<quint8> storedByte(const QVariant& stored)
{
    if (stored.isNull())
        return std::nullopt;
    try {
        return ToByte(stored);
    } catch (const db::DbException&) {
        return std::nullopt;
    }
}

} // namespace

frmTTKythiHienthoi::frmTTKythiHienthoi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmTTKythiHienthoi"_s);
    setWindowTitle(u"Thong tin ky thi hien thoi"_s);
    setModal(true);
    buildWindow();
    load();
}

void frmTTKythiHienthoi::buildWindow()
{
    QFont own = font();
    own.setPointSizeF(9.75);
    setFont(own);
    QFont bold = own;
    bold.setBold(true);

    // General information.
    fraThongtinChung = new QGroupBox(u"Thông tin chung"_s, this);
    fraThongtinChung->setObjectName(u"fraThongtinChung"_s);
    fraThongtinChung->setFont(bold);
    auto* general = new QWidget(fraThongtinChung);
    general->setFont(own);
    lblTenKythi = label(general, u"lblTenKythi"_s, u"Tên kỳ thi :"_s);
    txtTenKythi = textBox(general, u"txtTenKythi"_s, NameMaxLength);
    lblNgayBatdau = label(general, u"lblNgayBatdau"_s, u"Ngày bắt đầu :"_s);
    dtpNgayBatdau = new QDateEdit(general);
    dtpNgayBatdau->setObjectName(u"dtpNgayBatdau"_s);
    dtpNgayBatdau->setCalendarPopup(true);
    lblMucdichDoituong = label(general, u"lblMucdichDoituong"_s, u"Mục đích, đối tượng :"_s);
    txtMucdichDoituong = new QPlainTextEdit(general);
    txtMucdichDoituong->setObjectName(u"txtMucdichDoituong"_s);
    txtMucdichDoituong->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMucdichDoituong->setTabChangesFocus(true);
    txtMucdichDoituong->setFixedHeight(txtMucdichDoituong->fontMetrics().lineSpacing() * 3 + 12);
    connect(txtMucdichDoituong, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtMucdichDoituong->toPlainText();
        if (text.size() > ObjectiveMaxLength) {
            QSignalBlocker block(txtMucdichDoituong);
            txtMucdichDoituong->setPlainText(text.left(ObjectiveMaxLength));
            txtMucdichDoituong->moveCursor(QTextCursor::End);
        }
    });
    auto* g = new QGridLayout(general);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(lblTenKythi, 0, 0);
    g->addWidget(txtTenKythi, 0, 1, 1, 3);
    g->addWidget(lblNgayBatdau, 1, 0);
    g->addWidget(dtpNgayBatdau, 1, 1);
    g->addWidget(lblMucdichDoituong, 2, 0, Qt::AlignTop);
    g->addWidget(txtMucdichDoituong, 2, 1, 1, 3);
    g->setColumnStretch(3, 1);
    (new QVBoxLayout(fraThongtinChung))->addWidget(general);

    // System settings.
    fraTTHethongKythi = new QGroupBox(u"Thông tin hệ thống"_s, this);
    fraTTHethongKythi->setObjectName(u"fraTTHethongKythi"_s);
    fraTTHethongKythi->setFont(bold);
    auto* system = new QWidget(fraTTHethongKythi);
    system->setFont(own);
    const auto digitsOnly = [](QLineEdit* box, int count) {
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(u"[0-9]{0,"_s + QString::number(count) + u"}"_s), box));
    };
    lblSoluongHSPT = label(system, u"lblSoluongHSPT"_s, u"Số lượng học sinh/phòng thi :"_s);
    txtSoluongHSPT = textBox(system, u"txtSoluongHSPT"_s, 3);
    digitsOnly(txtSoluongHSPT, 3);
    txtSoluongHSPT->setMaximumWidth(60);
    lblKyhieuDauSBD = label(system, u"lblKyhieuDauSBD"_s, u"Ký hiệu đầu SBD :"_s);
    txtKyhieuDauSBD = textBox(system, u"txtKyhieuDauSBD"_s, 3);
    txtKyhieuDauSBD->setValidator(new PrefixValidator(txtKyhieuDauSBD));
    txtKyhieuDauSBD->setMaximumWidth(60);
    lblKieuLamtronDiem = label(system, u"lblKieuLamtronDiem"_s, u"Kiểu làm tròn điểm số :"_s);
    cboKieuLamtronDiem = new QComboBox(system);
    cboKieuLamtronDiem->setObjectName(u"cboKieuLamtronDiem"_s);
    cboKieuLamtronDiem->setEditable(false);
    connect(cboKieuLamtronDiem, &QComboBox::activated, this, &frmTTKythiHienthoi::cboKieuLamtronDiem_Click);
    lblSoChusoTP = label(system, u"lblSoChusoTP"_s, u"Số chữ số thập phân :"_s);
    txtSoChusoTP = textBox(system, u"txtSoChusoTP"_s, 1);
    digitsOnly(txtSoChusoTP, 1);
    txtSoChusoTP->setMaximumWidth(30);

    lblDiemTonghop = label(system, u"lblDiemTonghop"_s, u"Điểm tổng hợp kỳ thi :"_s);
    optCongCacmonTinhdiem = option(system, u"optCongCacmonTinhdiem"_s, u"Chỉ cộng điểm các môn tính điểm"_s);
    optCongcaCacmonXeploai =
        option(system, u"optCongcaCacmonXeploai"_s, u"Cộng điểm cả các môn xếp loại theo qui ước :"_s);
    auto* scoring = new QButtonGroup(this);
    scoring->addButton(optCongCacmonTinhdiem, 0);
    scoring->addButton(optCongcaCacmonXeploai, 1);
    connect(scoring, &QButtonGroup::idClicked, this, [this](int id) { working.scoringType = quint8(id); });

    lblLoaiA = label(system, u"lblLoaiA"_s, u"Loại A :"_s);
    txtLoaiA = textBox(system, u"txtLoaiA"_s, 0);
    lblLoaiB = label(system, u"lblLoaiB"_s, u"Loại B :"_s);
    txtLoaiB = textBox(system, u"txtLoaiB"_s, 0);
    lblLoaiC = label(system, u"lblLoaiC"_s, u"Loại C :"_s);
    txtLoaiC = textBox(system, u"txtLoaiC"_s, 0);
    lblLoaiD = label(system, u"lblLoaiD"_s, u"Loại G :"_s);
    txtLoaiD = textBox(system, u"txtLoaiD"_s, 0);
    auto* grades = new QHBoxLayout;
    for (auto [l, t] : {std::pair{lblLoaiA, txtLoaiA}, std::pair{lblLoaiB, txtLoaiB}, std::pair{lblLoaiC, txtLoaiC},
                        std::pair{lblLoaiD, txtLoaiD}}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setAlignment(Qt::AlignCenter);
        t->setFrame(false);
        t->setMaximumWidth(36);
        grades->addWidget(l);
        grades->addWidget(t);
    }
    grades->addStretch(1);

    const ExamOptionGroups groups = BuildExamOptionGroups(system, u"fraDanhphachBthi"_s, u"fraKieuNhapdiem"_s, u"Kiểu nhập điểm thi :"_s);
    fraDanhphachBthi = groups.anonymisation;
    optKhongPhach = groups.optKhongPhach;
    optDanhPhach = groups.optDanhPhach;
    fraKieuNhapdiem = groups.markInput;
    optSBDPhongthi = groups.optSBDPhongthi;
    optHotenPhongthi = groups.optHotenPhongthi;
    optPhachTuibaithi = groups.optPhachTuibaithi;
    connect(optKhongPhach, &QRadioButton::clicked, this, &frmTTKythiHienthoi::optKhongPhach_Click);
    connect(optDanhPhach, &QRadioButton::clicked, this, &frmTTKythiHienthoi::optDanhPhach_Click);
    connect(groups.markTypes, &QButtonGroup::idClicked, this, [this](int id) { working.markInputType = quint8(id); });

    chkBackupKhiKhoasothi = new QCheckBox(u"Backup dữ liệu khi khóa sổ kỳ thi"_s, system);
    chkBackupKhiKhoasothi->setObjectName(u"chkBackupKhiKhoasothi"_s);

    auto* s = new QGridLayout(system);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(lblSoluongHSPT, 0, 0);
    s->addWidget(txtSoluongHSPT, 0, 1);
    s->addWidget(lblKyhieuDauSBD, 0, 2);
    s->addWidget(txtKyhieuDauSBD, 0, 3);
    s->addWidget(lblKieuLamtronDiem, 1, 0);
    s->addWidget(cboKieuLamtronDiem, 1, 1);
    s->addWidget(lblSoChusoTP, 1, 2);
    s->addWidget(txtSoChusoTP, 1, 3);
    s->addWidget(lblDiemTonghop, 2, 0, 1, 4);
    s->addWidget(optCongCacmonTinhdiem, 3, 0, 1, 4);
    s->addWidget(optCongcaCacmonXeploai, 4, 0, 1, 4);
    s->addLayout(grades, 5, 0, 1, 4);
    s->addWidget(fraDanhphachBthi, 6, 0, 1, 2);
    s->addWidget(fraKieuNhapdiem, 6, 2, 1, 2);
    s->addWidget(chkBackupKhiKhoasothi, 7, 0, 1, 4);
    (new QVBoxLayout(fraTTHethongKythi))->addWidget(system);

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
    connect(cmdTrogiup, &QPushButton::clicked, this,
            [this] { dialogs::ShowHelp(HelpContextExamInformation, this); });
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmTTKythiHienthoi::cmdChapnhan_Click);
    connect(cmdHuylenh, &QPushButton::clicked, this, &QDialog::reject);

    // The shared rounding and anonymisation behaviour works on these controls.
    options.cboKieuLamtronDiem = cboKieuLamtronDiem;
    options.lblSoChusoTP = lblSoChusoTP;
    options.txtSoChusoTP = txtSoChusoTP;
    options.optPhachTuibaithi = optPhachTuibaithi;
    options.optSBDPhongthi = optSBDPhongthi;
    options.optHotenPhongthi = optHotenPhongthi;

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTrogiup);
    buttons->addStretch(1);
    buttons->addWidget(cmdChapnhan);
    buttons->addWidget(cmdHuylenh);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraThongtinChung);
    layout->addWidget(fraTTHethongKythi);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmTTKythiHienthoi::load()
{
    isLoaded = false;
    RecordsetPtr own;
    frmDSKythi* list = nullptr;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        cboKieuLamtronDiem->clear();
        for (const ExamRoundingChoice& c : ExamRoundingChoices)
            cboKieuLamtronDiem->addItem(QString::fromUtf16(c.text));
        cboKieuLamtronDiem->setCurrentIndex(-1);

        // The row: an archived exam's that the exam list opened, or the working exam's.
        db::Recordset* row = nullptr;
        if (ViewOtherExam) {
            list = Forms::find<frmDSKythi>();
            if (!list || !list->rsInfo)
                throw db::DbException(db::ErrorCode::ObjectClosed, u"No archived exam is open for viewing."_s);
            row = list->rsInfo.get();
        } else {
            if (!OpenRecordset(u"SELECT * FROM exmInfo WHERE ExamCode = ?"_s, YearConnection, own,
                               {CurrentExam.ExamCode})) {
                ShowMessage(ProductTitle(), LoadFailedMessage);
                return;
            }
            row = own.get();
        }
        if (row->eof()) {
            ShowMessage(ProductTitle(), u"<b>Không có dữ liệu kỳ thi hiện thời<nb>!<bo Đó&ng><ix>"_s);
            CloseRecordset(own);
            if (list)
                CloseRecordset(list->rsInfo);
            return;
        }
        fill(*row);
        CloseRecordset(own);
        if (list)
            CloseRecordset(list->rsInfo);

        dtpNgayBatdau->setDisplayFormat(u"dd/MM/yyyy"_s);
        // The school's letter grades now, also beside an archived exam.
        txtLoaiA->setText(QString::number(LetterGrades.A.markValue));
        txtLoaiB->setText(QString::number(LetterGrades.B.markValue));
        txtLoaiC->setText(QString::number(LetterGrades.C.markValue));
        txtLoaiD->setText(QString::number(LetterGrades.G.markValue));
    } catch (...) {
        CaptureError();
        IgnoreFailure([&own] { CloseRecordset(own); });
        ShowMessage(ProductTitle(), LoadFailedMessage);
        return;
    }
    isLoaded = true;
}

void frmTTKythiHienthoi::fill(const db::Recordset& row)
{
    txtTenKythi->setText(shown(row.value(u"ExamName"_s)));
    txtMucdichDoituong->setPlainText(shown(row.value(u"ExamObjective"_s)));
    txtKyhieuDauSBD->setText(shown(row.value(u"SBDPrefix"_s)));
    const QVariant date = row.value(u"ExamDate"_s);
    const QDate examDate = QDate::fromString(date.toString().trimmed().left(10), Qt::ISODate);
    dtpNgayBatdau->setDate(examDate.isValid() ? examDate : QDate::currentDate());
    const QVariant pupils = row.value(u"SLHSPT"_s);
    txtSoluongHSPT->setText(pupils.isNull() ? u"25"_s : QString::number(pupils.toInt()));

    // Rounding: a known RoundMark selects its item as a click does; any other
    // value selects nothing and is kept as stored.
    working.roundMark = storedByte(row.value(u"RoundMark"_s));
    working.decimalMark = storedByte(row.value(u"DecimalMark"_s));
    const int rounding = RoundingChoiceOf(working.roundMark);
    cboKieuLamtronDiem->setCurrentIndex(rounding);
    if (rounding < 0) {
        lblSoChusoTP->setVisible(false);
        txtSoChusoTP->setVisible(false);
    } else {
        cboKieuLamtronDiem_Click(rounding);
        if (rounding == NoRoundingChoice) {
            const QVariant digits = row.value(u"DecimalMark"_s);
            txtSoChusoTP->setText(digits.isNull() ? u"1"_s : QString::number(digits.toInt()));
        }
    }

    // Scoring: Null counts as 0; a value no option stands for is kept.
    const QVariant scoring = row.value(u"ScoringType"_s);
    working.scoringType = scoring.isNull() ? std::optional<quint8>(0) : storedByte(scoring);
    if (working.scoringType == 0)
        optCongCacmonTinhdiem->setChecked(true);
    else if (working.scoringType == 1)
        optCongcaCacmonXeploai->setChecked(true);

    const QVariant keyPhach = row.value(u"KeyPhach"_s);
    if (keyPhach.isNull() || storedByte(keyPhach) == 0) {
        optKhongPhach->setChecked(true);
        optKhongPhach_Click();
    } else {
        optDanhPhach->setChecked(true);
        optDanhPhach_Click();
    }

    // The stored mark-input mode wins over the option rules, even when they
    // have just disabled its option.
    const std::optional<quint8> markInput = storedByte(row.value(u"MarkInputType"_s));
    if (markInput >= 1 && markInput <= 3) {
        QRadioButton* modes[] = {optSBDPhongthi, optHotenPhongthi, optPhachTuibaithi};
        modes[*markInput - 1]->setChecked(true);
        working.markInputType = *markInput;
    }

    chkBackupKhiKhoasothi->setChecked(DataBackupOnLock);
}

void frmTTKythiHienthoi::cboKieuLamtronDiem_Click(int index)
{
    options.cboKieuLamtronDiem_Click(index);
}

void frmTTKythiHienthoi::optKhongPhach_Click()
{
    options.optKhongPhach_Click();
}

void frmTTKythiHienthoi::optDanhPhach_Click()
{
    options.optDanhPhach_Click();
}

ExamSettings frmTTKythiHienthoi::Settings() const
{
    ExamSettings s = working;
    s.name = txtTenKythi->text();
    s.date = dtpNgayBatdau->date();
    s.objective = txtMucdichDoituong->toPlainText();
    s.pupilsPerRoom = txtSoluongHSPT->text().trimmed().toInt();
    s.prefix = txtKyhieuDauSBD->text();
    // The decimals box, while shown, gives the number of decimals (a blank box 0).
    if (!txtSoChusoTP->isHidden())
        s.decimalMark = quint8(txtSoChusoTP->text().trimmed().toInt());
    return s;
}

void frmTTKythiHienthoi::cmdChapnhan_Click()
{
    // An archived exam is only shown.
    if (ViewOtherExam || !cmdChapnhan->isEnabled())
        return;
    BusyPointer busy;
    if (txtTenKythi->text().trimmed().isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>tên kỳ thi<nb>!<bo Đó&ng><ix>"_s);
        txtTenKythi->setFocus();
        return;
    }
    if (txtSoluongHSPT->text().trimmed().isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>số lượng học sinh/phòng thi<nb>!<bo Đó&ng><ix>"_s);
        txtSoluongHSPT->setFocus();
        return;
    }
    const ExamSettings settings = Settings();
    if (!txtSoChusoTP->isHidden())
        working.decimalMark = settings.decimalMark;
    const bool backupOnLock = chkBackupKhiKhoasothi->isChecked();
    try {
        SaveExamSettings(YearConnection, CurrentExam.ExamCode, settings, backupOnLock, DataCharset);
    } catch (...) {
        CaptureError();
        ShowMessage(ProductTitle(), SaveFailedMessage);
        return;
    }
    DataBackupOnLock = backupOnLock;
    LoadCurrentExamInfo(YearConnection);
    dataHost().setCaption(MainWindowCaption());
    dataHost().updateMenuState();
    accept();
}

void frmTTKythiHienthoi::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
