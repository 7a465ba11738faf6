#pragma once
// The search by marks (frmTimkiemHStheoDiem): the registered candidates of
// the working exam found by parts of their name, their group, room and
// candidate number and the mark criteria, each listed with one column per
// subject name of the candidates' groups and the total.
//
// One bound query reads every (candidate, subject of his group, stored mark)
// of the candidates that pass the conditions; the crosstab is made here:
// one row per registration (two candidates alike in name, birth date,
// gender, number and total stay two rows), one column per subject name
// (subjects of several groups with one name, without regard to case, share
// it), holding the sum of the candidate's marks of that name, Null without
// one. Rows come in name order (the name sort key, then the name, birth
// date, gender, number, total and pupil code); columns in Vietnamese order
// of the subject names.
//
// Typed texts are matched literally: "%", "_" and "\" in them are no
// wildcards. Every value is bound. Errors reach the caller as
// db::DbException; a subject condition naming no column of the result
// throws UnknownSubject.
#include "marks/MarkCriteria.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

namespace db {
class Connection;
}

namespace marksearch {

struct SearchRequest
{
    std::optional<QString> givenName{};  // typed (Unicode); the full name holds a blank and the text
    std::optional<QString> familyName{}; // typed (Unicode); the full name holds the text
    bool exact = false; // given name: the full name ends in a blank and the text; family name: it begins
                        // with the text and a blank
    std::optional<QString> groupCode{};
    std::optional<qint64> room{};             // in every group unless a group is given
    std::optional<QString> candidateNumber{}; // typed; the number holds the text
    markcriteria::MarkCriteria criteria{};
};

struct FoundCandidate
{
    QString pupilCode;
    QVariant name;
    QVariant birthDate;
    QVariant gender;
    QVariant number;
    QVariant total;
    std::vector<QVariant> marks; // per subject column; invalid for Null
};

struct SearchResult
{
    QStringList subjects;   // the column names, trimmed, as stored
    std::vector<int> kinds; // per column: its subject's mark kind (0 when unknown)
    std::vector<FoundCandidate> rows;
};

class UnknownSubject : public std::runtime_error
{
public:
    explicit UnknownSubject(const QString& subject);
    QString subject;
};

SearchResult RunSearch(const db::Connection& connection, const SearchRequest& request, int charset);

// Every room a registration is seated in, over all groups, in room order.
QList<qint64> LoadSearchRooms(const db::Connection& connection);

// A LIKE pattern part matching `text` literally under ESCAPE '\'.
QString LikeLiteral(const QString& text);

// A mark or total as shown and printed: up to 7 significant digits, no
// trailing zeros, so that 7.3 shows "7.3" and 15.25 "15.25"; empty for Null.
QString MarkText(const QVariant& value);

// The grid's columns: 0 row number, 1 name, 2 birth date, 3 gender,
// 4 candidate number, 5.. subjects, last the total.
inline constexpr int FirstSubjectColumn = 5;

// The texts of a result row (Unicode), position in column 0: birth date
// dd/MM/yyyy, gender "Nam"/"Nữ" (empty for Null), a numeric subject's mark,
// a letter subject's grade display text (empty when no grade has the value),
// nothing for a subject of another kind.
QStringList RowTexts(const SearchResult& result, size_t row, int position, const LetterGradeSet& grades, int charset);

// The captions of the grid's second header row: "STT", "Họ và tên", "Ngày
// sinh", "Giới tính", "Số báo danh", each subject's name as a caption, and
// "Tổng điểm".
QStringList Captions(const SearchResult& result, int charset);

// Column widths of the grid, twips.
std::vector<int> ColumnWidths(int subjects);

// "Kết qủa tìm được : <n> Học sinh".
QString CountText(qsizetype n);

} // namespace marksearch
