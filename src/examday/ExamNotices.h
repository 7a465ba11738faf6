#pragma once
// The exam notices: one notice per candidate telling them their room,
// subject and candidate number, two to a page.
//
// Reading, choosing and drawing are separate steps, so the notice dialog
// (frmInMauPhieuBaoThi) runs them as
//
//   std::vector<NoticeGroup> groups = ReadNoticeGroups(YearConnection);
//   std::vector<NoticeCandidate> all = ReadNoticeCandidates(YearConnection, group.code);
//   std::vector<NoticeCandidate> chosen = ChooseNotices(all, choice);
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawNotices(*p.VP, chosen, groupName, subjectName, DataFont, heading);
//   });
//
// and a test draws on a VPDocument without any window. Every value reaches
// SQL bound.
#include "common/DataFont.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace examnotices {

// How many notices a page holds.
inline constexpr int NoticesPerPage = 2;

// ---- Refusals of the notice dialog's load ---------------------------------
// The exam-forms dialog refuses its load with the same three messages.
enum class LoadRefusal {
    None,
    NoExamOpen,       // the school-year data is not open
    GroupsUnreadable, // the group list could not be read
    NoGroup,          // the exam has no group
};
// Its message (mark-up, "" for None).
QString LoadRefusalMessage(LoadRefusal refusal);

// The message for a group without subjects.
QString NoSubjectMessage();
// The message for a failed read of a group's registrations.
QString CandidatesUnreadableMessage();

// ---- Reading ----------------------------------------------------------------
// One exam group as stored (the name in the data character set).
struct NoticeGroup
{
    QString code{};
    QString name{};
    int rooms = 0; // SLPhongthi; an empty count is 0 rooms
};
// Every group, by code. Errors reach the caller as db::DbException.
std::vector<NoticeGroup> ReadNoticeGroups(const db::Connection& year);

// The names (as stored) of the group's subjects, by subject code.
QStringList ReadNoticeSubjects(const db::Connection& year, const QString& groupCode);

// One registration of the group as stored.
struct NoticeCandidate
{
    QString code{};       // MaHocSinh
    QVariant room{};      // PhongThi
    QVariant name{};      // Hoten
    QVariant number{};    // SBD
    QVariant birthDate{}; // Ngaysinh
};
// The group's registrations by room, then by name sort key; candidates of
// equal name by candidate number, then by pupil code.
std::vector<NoticeCandidate> ReadNoticeCandidates(const db::Connection& year, const QString& groupCode);

// How many of the candidates sit in the room.
int CountInRoom(const std::vector<NoticeCandidate>& candidates, int room);
// The candidates of the room, in list order.
std::vector<NoticeCandidate> CandidatesOfRoom(const std::vector<NoticeCandidate>& candidates, int room);

// ---- Choosing ----------------------------------------------------------------
struct NoticeChoice
{
    bool perRoom = true;
    // Per room: the ticked rooms, in grid order.
    std::vector<int> rooms{};
    // Per candidate: the chosen room and the codes of its ticked candidates.
    int room = 0;
    QSet<QString> codes{};
};
// The candidates to print, in order: per room every candidate of each ticked
// room, room after room; per candidate the ticked candidates of the chosen
// room in list order.
std::vector<NoticeCandidate> ChooseNotices(const std::vector<NoticeCandidate>& candidates, const NoticeChoice& choice);

// ---- Texts --------------------------------------------------------------------
// The entry of room k in the dialog's room list and grid: "Phòng thi 07",
// "Phòng thi 12".
QString RoomLabel(int room);
// The room on a notice: "07" below 10, "12" from 10 on; empty for no room.
QString RoomText(const QVariant& room);
// The birth date as shown everywhere (ShownDate).
QString BirthDateText(const QVariant& value);

// ---- Drawing ------------------------------------------------------------------
// Draws one notice per candidate into the started document, two to a
// page, the first followed by two empty lines, the run continuing across
// rooms. `heading` draws the standard
// heading at the top of each notice; the title is written in the font it
// leaves, the rest in `dataFont`. The group and subject names are given as
// shown; the candidates' texts as stored. Nothing is drawn for no candidate.
void DrawNotices(VPDocument& doc, const std::vector<NoticeCandidate>& candidates, const QString& groupName,
                 const QString& subjectName, const FontSpec& dataFont, const std::function<void()>& heading);

} // namespace examnotices
