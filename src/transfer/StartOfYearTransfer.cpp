/*
 * Moves the exam results of one group into the start-of-year pupil list (TempDShocsinh) of a
 * grade, and loads and words what the transfer dialog needs. makePlan reads the group's candidates
 * and marks, works out who qualifies and the weighted score for each target column N1 to N5.
 * TransferToStartOfYearList runs it once with nothing locked to ask the user its questions, then
 * again inside a transaction, where it inserts new pupils or fills the columns of those already in
 * the grade. LoadTransferSources fills TransferSources in a fixed order and stops at the first
 * empty source.
 */
#include "transfer/StartOfYearTransfer.h"

#include "common/Progress.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "data/SettingsRows.h"
#include "platform/db/ValueOrder.h"
#include "platform/msgbox/MessageMarkup.h"
#include "transfer/StartOfYearNumbers.h"

#include <QPair>

#include <vector>

using namespace Qt::StringLiterals;

namespace startofyear {

namespace {

// The largest score: the largest mark times the largest coefficient.
constexpr double ScoreHigh = MarkHigh * CoefficientHigh;

// A code trimmed, as its NOCASE column matches it.
QString key(const QString& code)
{
    return db::NoCaseKey(code.trimmed());
}

// A registration row of the group; inOtherGrade and inGrade tell whether the pupil already stands
// in TempDShocsinh under another grade or under the chosen one.
struct Candidate
{
    QVariant code;
    QVariant total;
    QVariant name;
    QVariant birth;
    QVariant gender;
    bool inOtherGrade = false;
    bool inGrade = false;
};

struct PupilWrite
{
    // Points into the candidates vector of the same Plan, which is filled whole before any write
    // is made; it is valid only while that Plan lives.
    const Candidate* candidate = nullptr;
    QVariant scores[5]; // N1 to N5; Null keeps the column
};

struct Plan
{
    std::vector<Candidate> candidates;
    // Candidates whose MarkTotal is Null; they are skipped and never admitted.
    int withoutTotal = 0;
    int admitted = 0;   // meet the conditions, wherever they stand
    int otherGrade = 0; // of those, standing in another grade
    std::vector<PupilWrite> writes;
    // The first mark found outside its range; it refuses the whole run.
    std::optional<TransferResult> outOfRange;
};

// The index 0 to 4 of a target column name ("n3 " gives 2), or -1 for any other text, empty
// included.
int columnIndex(const QString& target)
{
    static const QStringList columns{u"N1"_s, u"N2"_s, u"N3"_s, u"N4"_s, u"N5"_s};
    return int(columns.indexOf(target.trimmed().toUpper()));
}

Plan makePlan(const db::Connection& connection, const TransferOptions& options)
{
    db::Connection year(connection);
    Plan plan;
    {
        // The placeholders are bound in order: the grade for each EXISTS, then the group.
        db::Statement s(year,
                        u"SELECT k.MaHocSinh, k.MarkTotal, k.Hoten, k.Ngaysinh, k.Gioitinh, "
                        u"EXISTS (SELECT 1 FROM TempDShocsinh t WHERE t.mahocsinh = k.MaHocSinh "
                        u"AND t.khoilop <> ?), "
                        u"EXISTS (SELECT 1 FROM TempDShocsinh t WHERE t.mahocsinh = k.MaHocSinh "
                        u"AND t.khoilop = ?) "
                        u"FROM exmDangKyThi k WHERE k.MaNhom = ? ORDER BY k.MaHocSinh"_s);
        s.bindAll({options.grade, options.grade, options.group});
        while (s.step())
            plan.candidates.push_back({s.value(0), s.value(1), s.value(2), s.value(3), s.value(4),
                                       s.value(5).toLongLong() != 0, s.value(6).toLongLong() != 0});
    }
    // The marks of the group's candidates, by candidate and subject; a Null
    // mark is no mark.
    QHash<QString, QHash<QString, double>> marks;
    {
        db::Statement s(year,
                        u"SELECT k.MaHocSinh, d.MaMon, d.MarkValue FROM exmDiem d "
                        u"JOIN exmDangKyThi k ON k.MaHocSinh = d.MaHocSinh "
                        u"WHERE k.MaNhom = ? AND d.MarkValue IS NOT NULL"_s);
        s.bindAll({options.group});
        while (s.step()) {
            QHash<QString, double>& pupil = marks[key(s.value(0).toString())];
            const QString subject = key(s.value(1).toString());
            // Of several rows for one pupil and subject (codes equal up to case and blanks) only
            // the first returned is kept.
            if (!pupil.contains(subject))
                pupil.insert(subject, s.value(2).toDouble());
        }
    }

    for (const Candidate& c : plan.candidates) {
        if (c.total.isNull()) {
            ++plan.withoutTotal;
            continue;
        }
        if (c.total.toDouble() < options.minimumTotal)
            continue;
        const auto found = marks.constFind(key(c.code.toString()));
        if (found == marks.cend() || found->isEmpty())
            continue;
        const QHash<QString, double>& own = *found;
        // Every subject with a minimum, ticked or not, must have a mark of at least that minimum;
        // a missing mark fails, so a minimum of 5 with no mark refuses the pupil.
        bool meets = true;
        for (const TransferSubject& subject : options.subjects) {
            if (!subject.minimum)
                continue;
            const auto mark = own.constFind(key(subject.code));
            if (mark == own.cend() || *mark < *subject.minimum) {
                meets = false;
                break;
            }
        }
        if (!meets)
            continue;
        // Counted before the grade check, so admitted includes those standing in another grade.
        ++plan.admitted;
        if (c.inOtherGrade) {
            ++plan.otherGrade;
            continue;
        }
        PupilWrite write{&c, {}};
        for (const TransferSubject& subject : options.subjects) {
            // Subjects without a column (unticked, or no target) act only through their minimum
            // above.
            const int column = columnIndex(subject.target);
            if (column < 0)
                continue;
            const auto mark = own.constFind(key(subject.code));
            if (mark == own.cend())
                continue;
            const double score = WeightedScore(*mark, subject.coefficient);
            // Written as a negation so that a NaN mark or score also counts as out of range; the
            // pupil keeps its other columns, yet the run is refused through outOfRange.
            if (!(*mark >= MarkLow && *mark <= MarkHigh && score >= 0 && score <= ScoreHigh)) {
                if (!plan.outOfRange) {
                    TransferResult bad;
                    bad.outcome = Outcome::OutOfRange;
                    bad.pupil = c.code.toString();
                    bad.subject = subject.code;
                    bad.mark = *mark;
                    plan.outOfRange = bad;
                }
                continue;
            }
            // For example a mark of 7.5 with coefficient 1.2 gives 9 in the scores slot of that
            // column.
            write.scores[column] = score;
        }
        // Pushed even when no score was set: the pupil is then inserted with empty columns, or its
        // row left as it was.
        plan.writes.push_back(write);
    }
    return plan;
}

TransferResult ended(Outcome outcome)
{
    TransferResult r;
    r.outcome = outcome;
    return r;
}

} // namespace

QList<GroupSubject> TransferSources::subjectsOf(const QString& group) const
{
    QList<GroupSubject> own;
    // Groups compare by their trimmed, case-folded key; subjects keep their loaded order.
    for (const GroupSubject& s : subjects)
        if (key(s.group) == key(group))
            own.append(s);
    return own;
}

int TransferSources::registrationsOf(const QString& group) const
{
    return registrations.value(key(group), 0);
}

int TransferSources::gradeCount(const QString& grade) const
{
    return gradeCounts.value(key(grade), 0);
}

QString ColumnOfKey(const QString& settingKey)
{
    // Only NName1 to NName5, in any case, give a column: " nname2 " gives "N2", anything else an
    // empty text.
    const QString k = settingKey.trimmed().toUpper();
    for (int i = 1; i <= 5; ++i)
        if (k == u"NNAME"_s + QString::number(i))
            return u"N"_s + QString::number(i);
    return QString();
}

LoadProblem LoadTransferSources(const db::Connection& connection, const db::Connection& schoolConnection,
                                TransferSources& sources)
{
    db::Connection year(connection);
    // Sources are reset first; when a step finds nothing the later ones stay empty and that
    // problem is returned.
    sources = TransferSources();
    sources.groups = ReadExamGroupList(year);
    if (sources.groups.isEmpty())
        return LoadProblem::NoGroups;
    {
        db::Statement s(year,
                        u"SELECT f1.MaNhom, f1.MaMon, f2.Tenmon, f1.RegulationType "
                        u"FROM exmPhanNhomMon f1 INNER JOIN mDSMonhoc f2 ON f1.MaMon = f2.Mamon "
                        u"ORDER BY f1.MaNhom, f2.STTMon, f1.MaMon"_s);
        // A Null RegulationType counts as 1.
        while (s.step())
            sources.subjects.append({s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                                     s.value(3).isNull() ? 1 : s.value(3).toInt()});
    }
    if (sources.subjects.isEmpty())
        return LoadProblem::NoSubjects;
    {
        db::Statement s(year, u"SELECT MaNhom, count(MaHocSinh) FROM exmDangKyThi GROUP BY MaNhom"_s);
        // Added rather than set, since group spellings that differ only in case or blanks share
        // one key and their counts sum.
        while (s.step())
            sources.registrations[key(s.value(0).toString())] += s.value(1).toInt();
    }
    if (sources.registrations.isEmpty())
        return LoadProblem::NoRegistrations;
    {
        db::Statement s(year, u"SELECT khoilop, count(mahocsinh) FROM TempDShocsinh GROUP BY khoilop"_s);
        while (s.step())
            sources.gradeCounts[key(s.value(0).toString())] += s.value(1).toInt();
    }
    db::Connection school(schoolConnection);
    for (int i = 1; i <= 5; ++i) {
        const QString settingKey = u"NName"_s + QString::number(i);
        // Only settings present in the school's settings become targets, each with its column and
        // caption.
        if (const std::optional<QVariant> caption = ReadSetting(school, SettingsTable::School, settingKey))
            sources.targets.append({settingKey, ColumnOfKey(settingKey), caption->toString()});
    }
    if (sources.targets.isEmpty())
        return LoadProblem::NoTargets;
    return LoadProblem::None;
}

QString LoadProblemMessage(LoadProblem problem)
{
    switch (problem) {
    // None gives an empty text.
    case LoadProblem::None: break;
    case LoadProblem::NoGroups: return u"Bạn chưa nhập danh sách nhóm thi.<ix><bo Đóng>"_s;
    case LoadProblem::NoSubjects: return u"Bạn chưa thực hiện phân công nhóm - môn thi.<ix><bo Đóng>"_s;
    case LoadProblem::NoRegistrations: return u"Bạn chưa thực hiện việc đăng ký thi.<ix><bo Đóng>"_s;
    case LoadProblem::NoTargets:
        return u"Thiết lập của trường chưa có tên cột điểm nào của danh sách học sinh đầu năm "
               u"(<b>NName1<nb> đến <b>NName5<nb>).<br>Không thể chuyển kết quả thi.<ix><bo Đóng>"_s;
    }
    return QString();
}

QString ConfirmationQuestion()
{
    return u"Lệnh chuyển nhập này là <b>không thể khôi phục lại<nb>.<br>Bạn nên kiểm tra thật chính xác các "
           u"<b>Điều kiện chuyển<nb> trước khi thực hiện.<ii><by &Tiếp tục><bn &Kiểm tra lại>"_s;
}

QString QuestionMessage(Question question)
{
    switch (question) {
    case Question::MissingTotals:
        return u"Một số học sinh <b>chưa được tính điểm tổng kết<nb>.<br>Bạn có tiếp tục tính toán không."
               u"<ix><by Tính tiếp><bn Dừng>"_s;
    case Question::InOtherGrade:
        return u"Một số học sinh bạn chuyển <b>đã tồn tại<nb> trong danh sách học sinh đầu năm.<br>Tiếp tục và "
               u"<b>bỏ qua<nb> tất cả các học sinh này?<iq><by &Bỏ qua><bn Dừng>"_s;
    }
    return QString();
}

QString OutcomeMessage(const TransferResult& result)
{
    switch (result.outcome) {
    case Outcome::Done:
    case Outcome::Stopped:
    // These outcomes need no message: the caller gets an empty text.
    case Outcome::Cancelled: break;
    case Outcome::NoRegistrations: return u"Nhóm bạn chọn không có học sinh nào đăng ký thi.<ix><bo Đóng>"_s;
    case Outcome::NobodyQualified:
        return u"Không có học sinh nào của nhóm thi đạt điều kiện chuyển.<br>Danh sách học sinh đầu năm "
               u"không thay đổi.<ix><bo Đóng>"_s;
    case Outcome::OutOfRange:
        return u"Điểm môn <b>"_s + msgbox::escapeMarkup(result.subject) + u"<nb> của học sinh <b>"_s
            + msgbox::escapeMarkup(result.pupil) + u"<nb> là "_s + ExactMark(result.mark)
            + u", nằm ngoài khoảng từ 0 đến 10.<br>Không học sinh nào được chuyển.<ix><bo Đóng>"_s;
    case Outcome::Changed:
        return u"Dữ liệu thi vừa được thay đổi trong khi chuyển.<br>Không học sinh nào được chuyển; "
               u"bạn hãy thực hiện lại.<ix><bo Đóng>"_s;
    }
    return QString();
}

double WeightedScore(double mark, double coefficient)
{
    // Both the range check of makePlan and the values written use this product.
    return RoundToDecimals(mark * coefficient, 2);
}

TransferResult TransferToStartOfYearList(const db::Connection& connection, const TransferOptions& options,
                                         const AskQuestion& ask)
{
    db::Connection year(connection);
    // Read and ask first, with nothing locked.
    const Plan first = makePlan(year, options);
    // Checked in this order, so the question about missing totals comes before an out-of-range
    // refusal, and the grade question only once someone qualifies.
    if (first.candidates.empty())
        return ended(Outcome::NoRegistrations);
    if (first.withoutTotal > 0 && !ask(Question::MissingTotals))
        return ended(Outcome::Stopped);
    if (first.outOfRange)
        return *first.outOfRange;
    if (first.admitted == 0)
        return ended(Outcome::NobodyQualified);
    if (first.otherGrade > 0 && !ask(Question::InOtherGrade))
        return ended(Outcome::Stopped);
    // Every admitted pupil stands in another grade: nothing to write, reported as nobody qualified
    // with their count.
    if (first.writes.empty()) {
        TransferResult r = ended(Outcome::NobodyQualified);
        r.inOtherGrade = first.otherGrade;
        return r;
    }

    // Then write, reading again under the write lock.
    db::Transaction transaction(year);
    // Read again so that the writes follow the data as it stands under the lock; the counts may
    // differ from the first read.
    const Plan plan = makePlan(year, options);
    // Changed only when the new read needs a question the user was not asked; other differences
    // are written without asking.
    if ((plan.withoutTotal > 0 && first.withoutTotal == 0) || (plan.otherGrade > 0 && first.otherGrade == 0))
        return ended(Outcome::Changed);
    if (plan.outOfRange)
        return *plan.outOfRange;

    db::Statement insert(year,
                         u"INSERT INTO TempDShocsinh (mahocsinh, hoten, ngaysinh, gioitinh, khoilop, "
                         u"N1, N2, N3, N4, N5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    db::Statement update(year,
                         u"UPDATE TempDShocsinh SET N1 = coalesce(?, N1), N2 = coalesce(?, N2), "
                         u"N3 = coalesce(?, N3), N4 = coalesce(?, N4), N5 = coalesce(?, N5) "
                         u"WHERE mahocsinh = ? AND khoilop = ?"_s);
    TransferResult result;
    result.inOtherGrade = plan.otherGrade;
    ProgressRun run(QString(), qint64(plan.writes.size()));
    for (std::size_t i = 0; i < plan.writes.size(); ++i) {
        const PupilWrite& w = plan.writes[i];
        const Candidate& c = *w.candidate;
        // A pupil already in the grade is updated: each Null score keeps its column through
        // coalesce, each set score replaces it.
        if (c.inGrade) {
            update.reset();
            for (int n = 0; n < 5; ++n)
                update.bind(n + 1, w.scores[n]);
            update.bind(6, c.code);
            update.bind(7, options.grade);
            update.execute();
            ++result.updated;
        } else {
            insert.reset();
            insert.bind(1, c.code);
            insert.bind(2, c.name);
            insert.bind(3, c.birth);
            insert.bind(4, c.gender);
            insert.bind(5, options.grade);
            for (int n = 0; n < 5; ++n)
                insert.bind(n + 6, w.scores[n]);
            insert.execute();
            ++result.added;
        }
        // One progress step per pupil; a cancel returns before the commit.
        if (!run.step(qint64(i) + 1))
            return ended(Outcome::Cancelled); // rolled back as the transaction goes out of scope
    }
    // Only here do the inserts and updates become lasting.
    transaction.commit();
    return result;
}

} // namespace startofyear
