/*
 * Fills the chooser from the year's data: the constructor reads the groups once, each change of
 * group reads that group's rooms, and Chọn copies the selected pair into the public fields before
 * loading or reloading the room summary. m_groups and m_rooms run parallel to the two combo boxes,
 * index for index, which lets the handlers turn a combo index into a group code or a room.
 * isLoaded ends true only when the connection was open and at least one group was read.
 */
#include "summaries/frmChonNhomph.h"

#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"
#include "summaries/frmBaocaoph.h"

using namespace Qt::StringLiterals;

namespace {

const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString NoGroup = u"Chưa tồn tại nhóm thi<bo Thoát><ix>"_s;

QString errorText(const ErrorInfo& e)
{
    // The error number followed by its reason, escaped so that characters in the reason are not
    // read as message markup.
    return QString::number(e.number) + msgbox::escapeMarkup(ErrorReason(e));
}

} // namespace

frmChonNhomph::frmChonNhomph(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(cmdChon, &QPushButton::clicked, this, &frmChonNhomph::cmdChon_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &frmChonNhomph::cmdHuy_Click);
    // Every index change rereads the room list; LoadGroups blocks this signal while filling and
    // calls LoadRooms itself once.
    connect(cboNhomThi, &QComboBox::currentIndexChanged, this, [this](int) { LoadRooms(); });
    isLoaded = false;
    ApplyDataFont(this, DataFont.name, 10);
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(), NoExamOpen);
        return;
    }
    if (!LoadGroups())
        return;
    isLoaded = true;
}

bool frmChonNhomph::LoadGroups()
{
    HourglassCursor busy;
    try {
        m_groups = marksummary::ReadGroups(YearConnection);
    } catch (const db::DbException&) {
        // A database error is reported as a recordset that cannot be opened; any other failure
        // shows its number and reason.
        ReportBatchOpenFailure(CaptureError(), true);
        return false;
    } catch (...) {
        ShowMessage(ProductTitle(), errorText(CaptureError()) + u"<bo Đóng><ie>"_s);
        return false;
    }
    if (m_groups.empty()) {
        ShowMessage(ProductTitle(), NoGroup);
        return false;
    }
    {
        // Blocked so that clearing and refilling the list does not read rooms for each
        // intermediate index.
        const QSignalBlocker quiet(cboNhomThi);
        cboNhomThi->clear();
        for (const auto& g : m_groups)
            cboNhomThi->addItem(VietTextHelper::decode(g.name, DataCharset));
        cboNhomThi->setCurrentIndex(0);
    }
    LoadRooms();
    return true;
}

void frmChonNhomph::LoadRooms()
{
    cboPhongthi->clear();
    m_rooms.clear();
    const int index = cboNhomThi->currentIndex();
    // An empty group list leaves index -1; Chọn is then disabled and the room list stays empty.
    if (index < 0 || index >= int(m_groups.size())) {
        cmdChon->setEnabled(false);
        return;
    }
    try {
        m_rooms = marksummary::ReadRooms(YearConnection, m_groups[size_t(index)].code);
    } catch (...) {
        ShowMessage(ProductTitle(), errorText(CaptureError()) + u"<bo Thoát><ix>"_s);
        m_rooms.clear();
    }
    // A failed read leaves m_rooms empty, so Chọn is disabled just as for a group without rooms.
    cmdChon->setEnabled(!m_rooms.empty());
    for (const qint64 room : m_rooms)
        cboPhongthi->addItem(QString::number(room));
    if (!m_rooms.empty())
        cboPhongthi->setCurrentIndex(0);
}

void frmChonNhomph::cmdChon_Click()
{
    const int group = cboNhomThi->currentIndex();
    const int room = cboPhongthi->currentIndex();
    if (group < 0 || group >= int(m_groups.size()) || room < 0 || room >= int(m_rooms.size()))
        return;
    p_MaNhom = m_groups[size_t(group)].code;
    p_TenNhom = m_groups[size_t(group)].name;
    p_Phongthi = m_rooms[size_t(room)];
    // With the summary already open, the chooser only hides, and that window rereads the new
    // choice through its currentChoice.
    if (frmBaocaoph* open = Forms::find<frmBaocaoph>()) {
        hide();
        open->Load_Data();
        return;
    }
    // The summary is shown only after a complete load; otherwise (its
    // message shown) the chooser stays up for another choice.
    frmBaocaoph* summary = Forms::get<frmBaocaoph>();
    if (!summary->isLoaded) {
        Forms::unload(summary);
        return;
    }
    hide();
    mainwin::ShowOpenedWindow(
        summary,
        mainwin::OpenRequest{u"frmBaocaoph"_s, mainwin::ShowMode::Child, Forms::mainWindow(), u"frmChonNhomph"_s});
}

void frmChonNhomph::cmdHuy_Click()
{
    reject();
}

void frmChonNhomph::done(int result)
{
    // "Chọn" hides the chooser itself; "Hủy", Esc and the close box unload it.
    QDialog::done(result);
    if (result == QDialog::Rejected && Forms::isLoaded(this))
        Forms::unload(this);
}
