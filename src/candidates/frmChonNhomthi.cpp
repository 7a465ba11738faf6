/*
 * Builds the exam-group chooser. load reads the group list once from the year connection into
 * m_groups and into the combo box in the same order, so a combo row indexes m_groups directly.
 * cmdChon_Click copies the chosen entry's code and name into the public fields, hides the dialog
 * and asks the main window's commands to open the list window, which reads those fields. done
 * unloads the chooser on cancel only when no list window is loaded, so an open list keeps its
 * chooser.
 */
#include "candidates/frmChonNhomthi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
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

frmChonNhomthi::~frmChonNhomthi() = default;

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
    // Cleared first so that every early return below leaves the dialog marked unusable; only the
    // last line sets it.
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        if (!YearConnection.isOpen()) {
            ShowMessage(ProductTitle(), LoadFailure);
            return;
        }
        // Emptied before the read, so a failed read leaves no groups from an earlier load for a
        // later Chọn to index.
        m_groups.clear();
        try {
            m_groups = ReadExamGroupList(YearConnection);
        } catch (const db::DbException&) {
            ShowQueryError(LoadFailure);
            return;
        }
        if (m_groups.isEmpty()) {
            ShowMessage(ProductTitle(), NoGroup);
            return;
        }
        cboNhomthi->clear();
        for (const ExamGroupEntry& g : std::as_const(m_groups))
            cboNhomthi->addItem(g.name.isNull() ? QString() : VietTextHelper::decode(g.name, DataCharset));
        cboNhomthi->setCurrentIndex(0);
    } catch (...) {
        ShowQueryError(LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmChonNhomthi::cmdChon_Click()
{
    const int index = cboNhomthi->currentIndex();
    // The index must fall inside m_groups as well as the combo, because the two are filled
    // separately.
    if (cboNhomthi->count() == 0 || index < 0 || index >= m_groups.size())
        return;
    p_MaNhomthi = m_groups.at(index).code;
    // The name is kept as stored, not decoded; only the combo shows decoded text.
    p_TenNhomthi = m_groups.at(index).name;
    // The list window reloads itself for the new group when it is open, or
    // loads; it shows its own messages. Until it is plugged in the chooser
    // stays as it is.
    const QString list = ListWindowName();
    // With no opener registered the values above are still kept and the chooser stays shown.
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
    // LoadedListWindow matches loaded windows by class name, so with the list open a cancel keeps
    // this chooser and the list still reads the earlier choice.
    QDialog::done(result);
    // Cancel keeps the chooser loaded (hidden) for an open list window.
    if (result == QDialog::Rejected && !LoadedListWindow() && Forms::isLoaded(this))
        Forms::unload(this);
}
