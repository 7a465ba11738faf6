/*
 * Searches the registered candidates by name parts, group, room, candidate number and mark
 * criteria, and lays out what is found as a grid of one row per registration and one column per
 * subject name. RunSearch ties the steps together: buildSearchQuery binds every condition but the
 * subject ones, and readCrosstab folds the flat rows into per-registration sums. columnPositions
 * then puts the columns in name order, columnKinds and conditionsOnColumns map onto those
 * positions, and rowsPassing with sortByName picks and orders the rows. RowTexts, Captions,
 * ColumnWidths and CountText turn a SearchResult into the grid's texts and sizes.
 */
#include "marks/MarkSearch.h"

#include "common/LegacyRuntime.h"
#include "common/ShownValues.h"
#include "platform/db/Connection.h"
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using markcriteria::Comparison;

namespace marksearch {

namespace {

// Two subject names share a column when their trimmed, upper-cased forms in the given charset are
// equal, so "Toán " and "TOÁN" fall into one column.
QString columnKey(const QString& name, int charset)
{
    return VietTextHelper::ToUpper(name.trimmed(), charset);
}

// Typed text is converted to the database's charset before it is escaped and matched, so the
// pattern compares like with like.
QString stored(const QString& typed, int charset)
{
    return VietTextHelper::encode(typed, charset);
}

QString comparisonSql(Comparison op)
{
    return markcriteria::ComparisonText(op);
}

// Null first, numbers by value, texts by code.
int compareValues(const QVariant& a, const QVariant& b)
{
    // An invalid QVariant counts as Null, just as a Null does.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return int(bn) - int(an);
    const int at = a.typeId();
    // The kind is taken from a alone, and both sides are compared as doubles, so 9 and 9.0 compare
    // equal.
    if (at == QMetaType::Double || at == QMetaType::LongLong || at == QMetaType::Int || at == QMetaType::Bool) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

// The candidate as found, plus the stored name sort key that leads the name ordering.
struct Row
{
    FoundCandidate found;
    QVariant nameKey;
};

// The bound query of the candidates, their subjects and stored marks.
struct SearchQuery
{
    QString sql;
    db::Params params;
};

// The query's rows as a crosstab: one row per registration, one column per subject key,
// columns in the order first met.
struct Crosstab
{
    std::vector<Row> rows;
    // Each row's list holds only the columns that have at least one non-Null mark; absent columns
    // stay Null in the result.
    std::vector<std::vector<std::pair<qsizetype, double>>> sums; // per row: (column, sum) of marks met
    QStringList names;                                           // per column, as first met
    QStringList keys;                                            // per column
    QHash<QString, qsizetype> columnOf;                          // by key
};

// The query with a condition for each part of the request but the subject conditions.
SearchQuery buildSearchQuery(const SearchRequest& request, int charset)
{
    SearchQuery q;
    q.sql = u"SELECT k.MaHocSinh, m.Tenmon, d.MarkValue, k.Hoten, k.Ngaysinh, k.Gioitinh, k.SBD, "
            u"k.MarkTotal, k.HotenIndex, k.rowid, p.rowid "
            u"FROM exmDangKyThi k "
            u"CROSS JOIN exmDSnhom g ON g.MaNhom = k.MaNhom " // registrations first: each one's rows together
            u"JOIN exmPhanNhomMon p ON p.MaNhom = k.MaNhom "
            u"JOIN mDSMonhoc m ON m.Mamon = p.MaMon "
            u"LEFT JOIN exmDiem d ON d.MaMon = p.MaMon AND d.MaHocSinh = k.MaHocSinh "
            u"WHERE 1 = 1 "_s;
    // Every LIKE uses the backslash escape that LikeLiteral produces, so typed "%" and "_" match
    // only themselves.
    const auto like = [&](const QString& column, const QString& pattern) {
        q.sql += u"AND "_s + column + u" LIKE ? ESCAPE '\\' "_s;
        q.params.append(pattern);
    };
    if (request.givenName) {
        const QString text = request.exact ? VietTextHelper::NormalizeInput(*request.givenName, VietTextHelper::Unicode)
                                           : request.givenName->trimmed();
        const QString literal = LikeLiteral(stored(text, charset));
        // Given name "An": an exact search gives "% An", matching "Nguyen Van An" but not "Nguyen
        // Van Anh"; a loose search gives "% An%", matching both.
        like(u"k.Hoten"_s, request.exact ? QString(u"% "_s + literal) : QString(u"% "_s + literal + u'%'));
    }
    if (request.familyName) {
        const QString text = request.exact
            ? VietTextHelper::NormalizeInput(*request.familyName, VietTextHelper::Unicode)
            : request.familyName->trimmed();
        const QString literal = LikeLiteral(stored(text, charset));
        // Family name "Le": an exact search gives "Le %", so the full name must begin with "Le"
        // and a blank; a loose search matches "Le" anywhere.
        like(u"k.Hoten"_s, request.exact ? QString(literal + u" %"_s) : QString(u'%' + literal + u'%'));
    }
    if (request.groupCode) {
        q.sql += u"AND k.MaNhom = ? "_s;
        q.params.append(*request.groupCode);
    }
    if (request.room) {
        q.sql += u"AND k.PhongThi = ? "_s;
        q.params.append(*request.room);
    }
    if (request.candidateNumber)
        like(u"k.SBD"_s, u'%' + LikeLiteral(stored(request.candidateNumber->trimmed(), charset)) + u'%');
    // The total condition is written with the comparison's SQL text and a bound value, so only the
    // operator enters the SQL string.
    if (request.criteria.total) {
        q.sql += u"AND k.MarkTotal "_s + comparisonSql(request.criteria.total->op) + u" ? "_s;
        q.params.append(request.criteria.total->value);
    }
    return q;
}

// Runs the query into the crosstab. Registrations and subject rows are told apart by their
// row ids, so that texts are read once for each.
Crosstab readCrosstab(const db::Connection& connection, const SearchQuery& query, int charset)
{
    Crosstab t;
    QHash<qint64, qsizetype> rowOf;       // by the registration's row id
    QHash<qint64, qsizetype> columnOfRow; // by the group subject's row id
    db::Statement s(connection, query.sql);
    s.bindAll(query.params);
    // The hashes are consulted only when the row id changes from the previous result row, since a
    // registration's rows come together.
    qint64 lastRegistration = -1;
    qsizetype current = -1;
    qint64 lastSubject = -1;
    qsizetype lastColumn = -1;
    while (s.step()) {
        const qint64 registration = s.value(9).toLongLong();
        // A registration met again after other rows reuses its existing row through rowOf, so it
        // never gets two rows.
        if (current < 0 || registration != lastRegistration) {
            auto it = rowOf.constFind(registration);
            if (it == rowOf.constEnd()) {
                Row r;
                r.found.pupilCode = s.value(0).toString();
                r.found.name = s.value(3);
                r.found.birthDate = s.value(4);
                r.found.gender = s.value(5);
                r.found.number = s.value(6);
                r.found.total = s.value(7);
                r.nameKey = s.value(8);
                t.rows.push_back(std::move(r));
                t.sums.emplace_back();
                it = rowOf.insert(registration, qsizetype(t.rows.size()) - 1);
            }
            current = *it;
            lastRegistration = registration;
        }
        const qint64 subjectRow = s.value(10).toLongLong();
        // Subject rows of different groups can map to the same column when their keys match; the
        // name kept is the first one met.
        if (lastColumn < 0 || subjectRow != lastSubject) {
            auto byRow = columnOfRow.constFind(subjectRow);
            if (byRow == columnOfRow.constEnd()) {
                const QString subject = s.value(1).toString();
                const QString key = columnKey(subject, charset);
                auto it = t.columnOf.constFind(key);
                if (it == t.columnOf.constEnd()) {
                    t.names << subject.trimmed();
                    t.keys << key;
                    it = t.columnOf.insert(key, t.names.size() - 1);
                }
                byRow = columnOfRow.insert(subjectRow, *it);
            }
            lastColumn = *byRow;
            lastSubject = subjectRow;
        }
        const QVariant mark = s.value(2);
        // A missing or Null mark leaves the column absent for this row, so it shows Null rather
        // than 0.
        if (!mark.isValid() || mark.isNull())
            continue;
        auto& cells = t.sums[size_t(current)];
        // Two subjects of one key in the same registration add up: marks 4 and 5 give 9 in that
        // column.
        auto cell = std::find_if(cells.begin(), cells.end(), [&](const auto& p) { return p.first == lastColumn; });
        if (cell == cells.end())
            cells.emplace_back(lastColumn, mark.toDouble());
        else
            cell->second += mark.toDouble();
    }
    return t;
}

// Where each column (in the order first met) stands in the result: columns in Vietnamese
// order of their names, then of their keys.
std::vector<qsizetype> columnPositions(const Crosstab& t, int charset)
{
    // position maps a first-met column index to its place in the result. If "Toán" was met first
    // and "Anh" second and "Anh" sorts first, position is {1, 0}.
    std::vector<qsizetype> order(size_t(t.names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<QString> sortKeys;
    for (const QString& n : t.names)
        sortKeys.push_back(SystemHelper::NameSortKey(VietTextHelper::Convert(n, charset, VietTextHelper::TCVN3)));
    // stable_sort keeps the first-met order for columns whose sort keys and keys are both equal.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = sortKeys[size_t(a)].compare(sortKeys[size_t(b)]);
        return c != 0 ? c < 0 : t.keys.at(a) < t.keys.at(b);
    });
    std::vector<qsizetype> position(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        position[size_t(order[i])] = qsizetype(i);
    return position;
}

// The kind of each result column: that of the first subject (in group and code order) of
// exactly that name, within the chosen group when one is; 0 for none.
std::vector<int> columnKinds(const db::Connection& connection, const SearchRequest& request, const Crosstab& t,
                             const std::vector<qsizetype>& position, int charset)
{
    // A column whose name matches no subject row keeps kind 0, which RowTexts shows as empty
    // cells.
    std::vector<int> kinds(position.size(), 0);
    db::Statement s(connection,
                    request.groupCode ? u"SELECT m.Tenmon, p.RegulationType FROM exmPhanNhomMon p "
                                        u"JOIN mDSMonhoc m ON m.Mamon = p.MaMon WHERE p.MaNhom = ? "
                                        u"ORDER BY p.MaNhom, p.MaMon"_s
                                      : u"SELECT m.Tenmon, p.RegulationType FROM exmPhanNhomMon p "
                                        u"JOIN mDSMonhoc m ON m.Mamon = p.MaMon ORDER BY p.MaNhom, p.MaMon"_s);
    if (request.groupCode)
        s.bind(1, *request.groupCode);
    std::vector<bool> known(position.size(), false);
    while (s.step()) {
        const auto it = t.columnOf.constFind(columnKey(s.value(0).toString(), charset));
        if (it == t.columnOf.constEnd())
            continue;
        const size_t column = size_t(position[size_t(*it)]);
        // Only the first matching subject row sets a column's kind, so the query's ORDER BY
        // decides between subjects that share a name.
        if (known[column])
            continue;
        known[column] = true;
        const QVariant kind = s.value(1);
        // A Null RegulationType gives kind 0 as well.
        kinds[column] = kind.isValid() && !kind.isNull() ? kind.toInt() : 0;
    }
    return kinds;
}

using SubjectConditions = std::vector<std::pair<size_t, markcriteria::SubjectCondition>>;

// The subject conditions, each on its result column; UnknownSubject for a subject no column has.
SubjectConditions conditionsOnColumns(const SearchRequest& request, const Crosstab& t,
                                      const std::vector<qsizetype>& position, int charset)
{
    SubjectConditions conditions;
    for (const markcriteria::SubjectCondition& c : request.criteria.subjects) {
        const auto it = t.columnOf.constFind(columnKey(c.subject, charset));
        // This throws after the query has run, so a misnamed subject is reported only once the
        // result's columns are known.
        if (it == t.columnOf.constEnd())
            throw UnknownSubject(c.subject);
        conditions.emplace_back(size_t(position[size_t(*it)]), c);
    }
    return conditions;
}

// Gives each row its marks in result columns; returns the rows that pass every condition.
std::vector<size_t> rowsPassing(Crosstab& t, const std::vector<qsizetype>& position,
                                const SubjectConditions& conditions)
{
    std::vector<size_t> kept;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        FoundCandidate& f = t.rows[r].found;
        // Every row gets exactly one entry per result column, invalid where no mark was summed.
        f.marks.assign(position.size(), QVariant());
        for (const auto& [column, sum] : t.sums[r])
            f.marks[size_t(position[size_t(column)])] = sum;
        // A condition on a column where the row has no mark always fails. With no conditions,
        // all_of passes every row.
        const bool passes = std::all_of(conditions.begin(), conditions.end(), [&](const auto& c) {
            const QVariant& mark = f.marks[c.first];
            return mark.isValid() && markcriteria::Compare(mark.toDouble(), c.second.op, c.second.value);
        });
        if (passes)
            kept.push_back(r);
    }
    return kept;
}

// Name order: the name sort key, then the name, birth date, gender, number, total and pupil code.
void sortByName(std::vector<size_t>& kept, const std::vector<Row>& rows)
{
    std::sort(kept.begin(), kept.end(), [&](size_t a, size_t b) {
        const Row& x = rows[a];
        const Row& y = rows[b];
        for (const auto& [u, v] :
             {std::pair{&x.nameKey, &y.nameKey}, std::pair{&x.found.name, &y.found.name},
              std::pair{&x.found.birthDate, &y.found.birthDate}, std::pair{&x.found.gender, &y.found.gender},
              std::pair{&x.found.number, &y.found.number}, std::pair{&x.found.total, &y.found.total}}) {
            // The first differing field decides; a field where both values are Null or equal
            // passes to the next.
            if (const int c = compareValues(*u, *v))
                return c < 0;
        }
        // The pupil code breaks any remaining tie, so rows that agree on every shown field still
        // have a fixed order.
        return x.found.pupilCode < y.found.pupilCode;
    });
}

} // namespace

UnknownSubject::UnknownSubject(const QString& name)
    : std::runtime_error("a mark criterion names a subject the result has no column for"),
      subject(name)
{
}

// Each backslash, "%" and "_" gets a backslash in front, so "50%_x" becomes "50\%\_x".
QString LikeLiteral(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QList<qint64> LoadSearchRooms(const db::Connection& connection)
{
    QList<qint64> rooms;
    // Rooms come from every registration, whatever its group, without duplicates or Nulls.
    db::Statement read(connection,
                       u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE PhongThi IS NOT NULL ORDER BY PhongThi"_s);
    while (read.step())
        rooms << read.value(0).toLongLong();
    return rooms;
}

// The steps depend on one another: positions must exist before names, kinds and conditions can be
// placed, and rows are filled with marks before they are filtered and sorted.
SearchResult RunSearch(const db::Connection& connection, const SearchRequest& request, int charset)
{
    Crosstab table = readCrosstab(connection, buildSearchQuery(request, charset), charset);
    const std::vector<qsizetype> position = columnPositions(table, charset);
    SearchResult result;
    result.subjects.resize(table.names.size());
    // result.subjects is indexed by result position, not by the order in which columns were first
    // met.
    for (qsizetype column = 0; column < table.names.size(); ++column)
        result.subjects[position[size_t(column)]] = table.names.at(column);
    result.kinds = columnKinds(connection, request, table, position, charset);
    const SubjectConditions conditions = conditionsOnColumns(request, table, position, charset);
    std::vector<size_t> kept = rowsPassing(table, position, conditions);
    sortByName(kept, table.rows);
    result.rows.reserve(kept.size());
    for (const size_t r : kept)
        result.rows.push_back(std::move(table.rows[r].found));
    return result;
}

QString MarkText(const QVariant& value)
{
    return ShownMark(value);
}

QStringList RowTexts(const SearchResult& result, size_t row, int position, const LetterGradeSet& grades, int charset)
{
    // row indexes result.rows; position is only the number shown in column 0.
    const FoundCandidate& f = result.rows.at(row);
    // An invalid QVariant (a column without a mark) counts as Null here too.
    const auto isNull = [](const QVariant& v) { return !v.isValid() || v.isNull(); };
    QStringList cells;
    cells << QString::number(position);
    cells << (isNull(f.name) ? QString() : VietTextHelper::decode(f.name.toString(), charset).trimmed());
    cells << ShownDate(f.birthDate);
    cells << ShownGender(f.gender, NoGender::ShownEmpty);
    cells << (isNull(f.number) ? QString() : VietTextHelper::decode(f.number.toString(), charset).trimmed());
    // The row has five leading cells, one per subject column and the total, matching Captions and
    // ColumnWidths.
    for (size_t c = 0; c < f.marks.size(); ++c) {
        const QVariant& mark = f.marks[c];
        if (isNull(mark))
            cells << QString();
        else if (result.kinds[c] == markcriteria::NumericMarks)
            cells << MarkText(mark);
        else if (result.kinds[c] == markcriteria::LetterMarks)
            cells << markcriteria::DisplayOfValue(grades, mark.toDouble(), charset);
        else
            cells << QString();
    }
    cells << MarkText(f.total);
    return cells;
}

QStringList Captions(const SearchResult& result, int charset)
{
    QStringList captions{u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Số báo danh"_s};
    for (const QString& name : result.subjects)
        captions << VietTextHelper::decode(VietTextHelper::FormatCaption(name.trimmed(), charset), charset);
    captions << u"Tổng điểm"_s;
    return captions;
}

std::vector<int> ColumnWidths(int subjects)
{
    // The five fixed columns come first, then 900 for each subject and 1300 for the total; 3
    // subjects give nine widths, and a negative count is taken as 0.
    std::vector<int> widths{550, 2750, 1300, 1000, 1550};
    widths.insert(widths.end(), size_t(std::max(subjects, 0)), 900);
    widths.push_back(1300);
    return widths;
}

QString CountText(qsizetype n)
{
    return u"Kết qủa tìm được : "_s + QString::number(n) + u" Học sinh"_s;
}

} // namespace marksearch
