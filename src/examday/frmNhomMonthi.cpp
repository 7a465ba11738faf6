/*
 * Fills the chooser's two lists from the year connection and turns a confirmed group and subject
 * into an open working window. The constructor runs load(), which fills the groups
 * (KTComboNhomthi) and then the subjects (KTComboMonThi), and sets isLoaded only when both
 * succeed; after that, a change of group reloads the subject list through cboNhomThi_Click.
 * m_filling and signal blockers keep selections made by the code from running that handler. On
 * "Chọn", selectedChoice builds the pending choice, which goes to mark entry by name or to the
 * records window, and handOver copies it into the static p_ fields.
 */
#include "examday/frmNhomMonthi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "examday/StatusDetailSheets.h"
#include "examday/frmTTChitietThi.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using namespace examday;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

const QString GroupsFailure = u"Lỗi khi lấy dữ liệu <b>Nhóm thi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoGroups = u"Chưa vào <b>danh sách nhóm thi<nb>!<bo Đồ&ng ý><ix>"_s;
const QString SubjectsFailure = u"Lỗi khi lấy dữ liệu <b>Môn thi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoGroupHasSubjects = u"Tất cả các nhóm thi <b>đều chưa được phân môn thi<nb>!<bo Đồ&ng ý><ix>"_s;
const QString NoSubjects = u"Chưa phân <b>môn thi<nb> cho nhóm thi này!<bo Đồ&ng ý><ix>"_s;
const QString GeneralFailure = u"Lỗi xảy ra khi lấy dữ liệu!<br>Hãy liên hệ với Công ty Kalvoro.<nb><bo Đồ&ng ý><ie>"_s;

// The chooser's general error: the reason (empty after a failed
// reload), a line break and the message.
void showGeneralFailure(const QString& description)
{
    // The reason is escaped so that its characters show as text and are not read as message
    // markup; the fixed message after it keeps its markup.
    ShowMessage(ProductTitle(), msgbox::escapeMarkup(description) + u"<br>"_s + GeneralFailure);
}

} // namespace

void ResetNhomMonthiState()
{
    // cmdChon_Click treats any value but 3, this start value included, as the records path.
    NhomMonthiPurpose = 0;
    frmNhomMonthi::p_MaNhom.clear();
    frmNhomMonthi::p_MaMon.clear();
    frmNhomMonthi::p_TenNhom.clear();
    frmNhomMonthi::p_TenMon.clear();
}

frmNhomMonthi::frmNhomMonthi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // The index is ignored; the handler reads the current index itself. Changes made while
    // m_filling is set are skipped.
    connect(cboNhomThi, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            cboNhomThi_Click();
    });
    connect(cmdChon, &QPushButton::clicked, this, &frmNhomMonthi::cmdChon_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &frmNhomMonthi::cmdHuy_Click);
    // Loading in the constructor means isLoaded is known as soon as the window exists, before the
    // opener decides whether to show it.
    load();
}

frmNhomMonthi::~frmNhomMonthi() = default;

void frmNhomMonthi::load()
{
    // Cleared first so that cboNhomThi_Click ignores changes during the load, and so that
    // KTComboMonThi takes its load-time search for a group with subjects.
    isLoaded = false;
    try {
        for (QComboBox* list : {cboNhomThi, cboMonThi}) {
            QFont font = list->font();
            font.setFamily(DataFont.name);
            font.setPointSize(10);
            list->setFont(font);
        }
        // Groups come first because KTComboMonThi reads the group list's selection. Either failure
        // has already shown its message and leaves isLoaded false.
        if (!KTComboNhomthi() || !KTComboMonThi())
            return;
        // This is the group actually shown, which can be a later group than the first when the
        // first had no subjects.
        LastGroupIndex = cboNhomThi->currentIndex();
    } catch (...) {
        showGeneralFailure(ErrorReason(CaptureError()));
        return;
    }
    isLoaded = true;
}

QString frmNhomMonthi::MarkEntryWindowName()
{
    return u"frmNhapDSBD"_s;
}

QWidget* frmNhomMonthi::loadedMarkEntry()
{
    // className() is a char string, so the name is converted to match it. The first loaded widget
    // of that class is returned, or nullptr.
    const QByteArray name = MarkEntryWindowName().toLatin1();
    for (QWidget* w : Forms::loaded())
        if (name == w->metaObject()->className())
            return w;
    return nullptr;
}

Choice frmNhomMonthi::handedOver()
{
    // Built from the static fields alone, so it works with no chooser loaded.
    return Choice{p_MaNhom, p_TenNhom, p_MaMon, p_TenMon};
}

bool frmNhomMonthi::KTComboNhomthi()
{
    QList<Group> groups;
    try {
        // On a failed or empty load, m_groups and the list keep what they held.
        groups = LoadGroups(YearConnection);
    } catch (...) {
        ShowQueryError(GroupsFailure);
        return false;
    }
    if (groups.isEmpty()) {
        ShowMessage(ProductTitle(), NoGroups);
        return false;
    }
    m_groups = groups;
    // m_filling and the blocker both keep the handler from running while the list is rebuilt.
    m_filling = true;
    {
        const QSignalBlocker block(cboNhomThi);
        cboNhomThi->clear();
        for (const Group& g : std::as_const(m_groups))
            cboNhomThi->addItem(ShownText(g.name));
        cboNhomThi->setCurrentIndex(0);
    }
    m_filling = false;
    return true;
}

bool frmNhomMonthi::fillSubjects(int groupIndex, const QList<Subject>& subjects)
{
    m_subjects = subjects;
    // Records which group the list belongs to, so that selectedChoice can refuse a subject list
    // that is left from another group. Always returns true, so that KTComboMonThi can return this
    // result.
    m_subjectsOf = groupIndex;
    const QSignalBlocker block(cboMonThi);
    cboMonThi->clear();
    for (const Subject& s : subjects)
        cboMonThi->addItem(ShownText(s.name));
    cboMonThi->setCurrentIndex(0);
    return true;
}

bool frmNhomMonthi::KTComboMonThi()
{
    int index = cboNhomThi->currentIndex();
    // An empty group list gives index -1; this returns false without a message.
    if (index < 0 || index >= m_groups.size())
        return false;
    QList<Subject> subjects;
    try {
        subjects = LoadSubjects(YearConnection, m_groups.at(index).code);
        // While loading, the first group with subjects from the selected one
        // on is the one shown.
        if (!isLoaded && subjects.isEmpty()) {
            // Example: groups A, B and C with A selected; A and B have no subjects and C has some,
            // so the loop stops at C, index becomes 2, and the group list moves to C without
            // running the handler.
            for (int next = index + 1; next < m_groups.size() && subjects.isEmpty(); ++next) {
                subjects = LoadSubjects(YearConnection, m_groups.at(next).code);
                if (!subjects.isEmpty())
                    index = next;
            }
            if (subjects.isEmpty()) {
                ShowMessage(ProductTitle(), NoGroupHasSubjects);
                return false;
            }
            m_filling = true;
            {
                const QSignalBlocker block(cboNhomThi);
                cboNhomThi->setCurrentIndex(index);
            }
            m_filling = false;
        }
    } catch (...) {
        ShowQueryError(SubjectsFailure);
        return false;
    }
    if (subjects.isEmpty()) {
        // Back to the remembered group and its subjects. The subject list
        // keeps what it held until then; "Chọn" refuses while it belongs to
        // another group.
        ShowMessage(ProductTitle(), NoSubjects);
        // Nothing moves back when the remembered group is the empty one itself or is out of range.
        if (LastGroupIndex != index && LastGroupIndex >= 0 && LastGroupIndex < m_groups.size()) {
            m_filling = true;
            {
                const QSignalBlocker block(cboNhomThi);
                cboNhomThi->setCurrentIndex(LastGroupIndex);
            }
            m_filling = false;
            try {
                const QList<Subject> remembered = LoadSubjects(YearConnection, m_groups.at(LastGroupIndex).code);
                // When the remembered group has no subjects now, the subject list is left as it
                // was.
                if (!remembered.isEmpty())
                    fillSubjects(LastGroupIndex, remembered);
            } catch (...) {
                ShowQueryError(SubjectsFailure);
            }
        }
        return false;
    }
    return fillSubjects(index, subjects);
}

void frmNhomMonthi::cboNhomThi_Click()
{
    if (!isLoaded)
        return;
    try {
        // The result is not needed here; every false has shown its message already.
        KTComboMonThi();
    } catch (...) {
        showGeneralFailure(ErrorReason(CaptureError()));
    }
}

bool frmNhomMonthi::selectedChoice(Choice& choice) const
{
    const int group = cboNhomThi->currentIndex();
    const int subject = cboMonThi->currentIndex();
    if (group < 0 || group >= m_groups.size() || subject < 0 || subject >= m_subjects.size() || m_subjectsOf != group)
        return false;
    choice = Choice{m_groups.at(group).code, m_groups.at(group).name, m_subjects.at(subject).code,
                    m_subjects.at(subject).name};
    return true;
}

void frmNhomMonthi::handOver()
{
    p_MaNhom = m_pending.groupCode;
    p_TenNhom = m_pending.groupName;
    p_MaMon = m_pending.subjectCode;
    p_TenMon = m_pending.subjectName;
    // The confirmed group becomes the fallback for a later group without subjects.
    LastGroupIndex = cboNhomThi->currentIndex();
}

void frmNhomMonthi::cmdChon_Click()
{
    // Nothing selected in either list: the click is ignored without a message.
    if (cboNhomThi->currentIndex() < 0 || cboMonThi->currentIndex() < 0)
        return;
    Choice choice;
    if (!selectedChoice(choice)) {
        ShowMessage(ProductTitle(), NoSubjects);
        return;
    }
    // Set before any window opens, because both working windows read pendingChoice() while they
    // load.
    m_pending = choice;
    try {
        if (NhomMonthiPurpose == 3) {
            // Mark entry reads the pending choice when it loads or reloads,
            // takes it (AcceptChoice) once all of it loaded, and shows its
            // own messages.
            hide();
            MainWindowCommands::open(
                OpenRequest{MarkEntryWindowName(), ShowMode::Child, Forms::mainWindow(), u"frmNhomMonthi"_s});
            return;
        }
        if (frmTTChitietThi* open = Forms::find<frmTTChitietThi>()) {
            // The open records window takes the new choice only when all of
            // it loaded; otherwise it keeps the previous one on screen.
            if (!open->ReloadForChoice(choice)) {
                // ReloadForChoice has shown its own message; the empty reason adds the general
                // one, and the chooser stays on screen with the records window unchanged.
                showGeneralFailure(QString());
                return;
            }
            handOver();
            // The grid now holds freshly loaded records, so nothing in it counts as changed.
            open->isModified = false;
            hide();
            return;
        }
        // When this window loads, it reads the pending choice through
        // Forms::find<frmNhomMonthi>().
        frmTTChitietThi* records = Forms::get<frmTTChitietThi>();
        if (!records->isLoaded) {
            // Closing the records window closes the chooser too.
            Forms::unload(records);
            // Guarded because the records window's close handler can already have unloaded the
            // chooser.
            if (Forms::isLoaded(this))
                Forms::unload(this);
            return;
        }
        // Handed over only after the records window loaded this choice.
        handOver();
        hide();
        mainwin::ShowOpenedWindow(
            records, OpenRequest{u"frmTTChitietThi"_s, ShowMode::Child, Forms::mainWindow(), u"frmNhomMonthi"_s});
    } catch (...) {
        showGeneralFailure(ErrorReason(CaptureError()));
    }
}

void frmNhomMonthi::cmdHuy_Click()
{
    reject();
}

void frmNhomMonthi::done(int result)
{
    // The base call hides the dialog and ends its modal loop first; only a Cancel of a
    // still-loaded chooser goes on.
    QDialog::done(result);
    // Cancel keeps the chooser loaded (hidden) for an open working window.
    if (result != QDialog::Rejected || !Forms::isLoaded(this))
        return;
    // Mark entry is found by class name; the records window by type.
    const bool working
        = NhomMonthiPurpose == 3 ? loadedMarkEntry() != nullptr : Forms::find<frmTTChitietThi>() != nullptr;
    // With no working window to show it again, a hidden chooser would stay loaded with no use, so
    // it is unloaded.
    if (!working)
        Forms::unload(this);
}

void frmNhomMonthi::PrintDetail(bool IncludeData)
{
    // The print window reads the lists again when it redraws the sheets; a
    // list without a selection gives an empty choice, which the sheets refuse.
    PrintStatusDetailSheets(
        this,
        [this] {
            examday::Choice choice;
            if (!selectedChoice(choice))
                choice = {};
            return choice;
        },
        IncludeData);
}
