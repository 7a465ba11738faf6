#include "candidates/frmChonNhomthi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmChonNhomthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoGroup = u"Chưa nhập <b>Danh sách Nhóm thi<nb>!<bo Đó&ng><ix>"_s;

} // namespace

frmChonNhomthi::frmChonNhomthi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(cmdChon, &QPushButton::clicked, this, &frmChonNhomthi::cmdChon_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &frmChonNhomthi::cmdHuy_Click);
    load();
}

frmChonNhomthi::~frmChonNhomthi()
{
    IgnoreFailure([this] { CloseRecordset(m_groups); });
}

QString frmChonNhomthi::ListWindowName()
{
    return u"frmDieuchinhDSHSthi"_s;
}

QWidget* frmChonNhomthi::LoadedListWindow()
{
    const QByteArray name = ListWindowName().toLatin1();
    for (QWidget* w : Forms::loaded())
        if (name == w->metaObject()->className())
            return w;
    return nullptr;
}

void frmChonNhomthi::load()
{
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        if (!YearConnection.isOpen()) {
            ShowMessage(ProductTitle(), LoadFailure);
            return;
        }
        try {
            m_groups = std::make_unique<db::Recordset>();
            m_groups->open(YearConnection, u"SELECT * FROM exmDSnhom ORDER BY MaNhom"_s);
        } catch (const db::DbException&) {
            CaptureError();
            CloseRecordset(m_groups);
            ShowMessage(ProductTitle(), LoadFailure);
            return;
        }
        if (IsRecordsetEmpty(m_groups)) {
            ShowMessage(ProductTitle(), NoGroup);
            CloseRecordset(m_groups);
            return;
        }
        cboNhomthi->clear();
        for (m_groups->moveFirst(); !m_groups->eof(); m_groups->moveNext()) {
            const QVariant name = m_groups->value(u"TenNhom"_s);
            cboNhomthi->addItem(name.isNull() ? QString() : VietTextHelper::decode(name.toString(), DataCharset));
        }
        m_groups->moveFirst();
        cboNhomthi->setCurrentIndex(0);
    } catch (...) {
        CaptureError();
        ShowMessage(ProductTitle(), LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmChonNhomthi::cmdChon_Click()
{
    const int index = cboNhomthi->currentIndex();
    if (cboNhomthi->count() == 0 || index < 0 || !m_groups || !m_groups->isOpen())
        return;
    HourglassCursor busy;
    try {
        m_groups->setAbsolutePosition(index + 1);
        p_MaNhomthi = m_groups->value(u"MaNhom"_s).toString();
        const QVariant name = m_groups->value(u"TenNhom"_s);
        p_TenNhomthi = name.isNull() ? QString() : name.toString();
    } catch (...) {
        CaptureError();
        return;
    }
    // The list window reloads itself for the new group when it is open, or
    // loads; it shows its own messages. Until it is plugged in the chooser
    // stays as it is.
    const QString list = ListWindowName();
    if (!mainwin::MainWindowCommands::hasOpener(list))
        return;
    hide();
    mainwin::MainWindowCommands::open(
        mainwin::OpenRequest{list, mainwin::ShowMode::Child, Forms::mainWindow(), u"frmChonNhomthi"_s});
}

void frmChonNhomthi::cmdHuy_Click()
{
    reject();
}

void frmChonNhomthi::done(int result)
{
    QDialog::done(result);
    // Cancel keeps the chooser loaded (hidden) for an open list window.
    if (result == QDialog::Rejected && !LoadedListWindow() && Forms::isLoaded(this))
        Forms::unload(this);
}
