/*
 * Builds and stores candidate numbers. LoadGroups and ReadPrefix supply the symbol and prefix.
 * EffectiveWidth settles the padding, and NumberList calls CreatSBD for each position.
 * LoadCandidates reads the group; ParseSortText and SortCandidates put it in order. StoreNumbers
 * then pairs pupil codes with numbers by index, checks for clashes with other registrations, and
 * writes everything in one transaction.
 */
#include "candidates/CandidateNumbers.h"

#include "common/LegacyRuntime.h"
#include "common/Progress.h"
#include "platform/db/ValueOrder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace candidatenumbers {

QString FormatPattern(const NumberFormat& format)
{
    const QString symbol = format.withSymbol ? u"[GP]"_s : QString();
    const QString prefix = format.withPrefix ? u"[PREFIX]"_s : QString();
    return (format.symbolFirst ? symbol + prefix : prefix + symbol) + u"[AUTO]"_s;
}

int EffectiveWidth(bool fixedWidth, const QString& typedWidth, const QString& symbol, const QString& prefix,
                   qsizetype candidateCount)
{
    if (!fixedWidth)
        return 0;
    const QString typed = typedWidth.trimmed();
    int width = 0;
    // Only one digit is accepted; "12", "a" or an empty text give 0.
    if (typed.size() == 1 && typed.at(0).isDigit())
        width = typed.at(0).digitValue();
    // A 2-character symbol, a width of 6 and a 3-character prefix make 11 characters, more than
    // 10, so no padding is used.
    if (symbol.size() + width + prefix.size() > MaxNumberLength)
        return 0;
    // With 1,234 candidates (4 digits), a width of 3 falls back to 0 and a width of 5 is kept.
    // This keeps NumberList's positions from being cut by the right(width) step.
    if (width < QString::number(candidateCount).size())
        return 0;
    return width;
}

QString CreatSBD(const QString& position, int width, const NumberFormat& format, const QString& symbol,
                 const QString& prefix)
{
    QString automatic = position;
    // Position "7" with width 3 becomes "0007", cut to its last 3 characters as "007". Symbol "A"
    // and prefix "K" with the symbol first then give "AK007".
    if (width > 0)
        automatic = QString(QString(width, u'0') + position).right(width);
    const QString gp = format.withSymbol ? symbol : QString();
    const QString pre = format.withPrefix ? prefix : QString();
    return (format.symbolFirst ? gp + pre : pre + gp) + automatic;
}

QStringList NumberList(qsizetype count, int width, const NumberFormat& format, const QString& symbol,
                       const QString& prefix)
{
    QStringList numbers;
    numbers.reserve(count);
    for (qsizetype i = 1; i <= count; ++i)
        numbers.append(CreatSBD(QString::number(i), width, format, symbol, prefix));
    return numbers;
}

QList<NumberingGroup> LoadGroups(const db::Connection& connection)
{
    QList<NumberingGroup> groups;
    db::Statement read(connection, u"SELECT MaNhom, TenNhom, GP FROM exmDSnhom"_s);
    while (read.step())
        groups.append({read.value(0).toString(), read.value(1), read.value(2).toString()});
    return groups;
}

std::optional<QString> ReadPrefix(const db::Connection& connection)
{
    db::Statement read(connection, u"SELECT SBDPrefix FROM exmInfo"_s);
    if (!read.step())
        return std::nullopt;
    return read.value(0).toString();
}

QList<Candidate> LoadCandidates(const db::Connection& connection, const QString& groupCode, int examDataType)
{
    // Data type 1 reads names from the registrations themselves. Any other type joins the pupil
    // list, and the inner join drops registrations without a pupil row.
    const QString sql = examDataType == 1
        ? u"SELECT MaHocSinh, Hoten, HotenIndex, Ngaysinh, Gioitinh, SBD, SBDIndex FROM exmDangKyThi "
          u"WHERE MaNhom = ? ORDER BY SBDIndex, HotenIndex, Ngaysinh, Gioitinh"_s
        : u"SELECT k.MaHocSinh, h.Hoten, k.HotenIndex, k.Ngaysinh, k.Gioitinh, k.SBD, k.SBDIndex "
          u"FROM mDSHocsinh h INNER JOIN exmDangKyThi k ON h.Mahocsinh = k.MaHocSinh "
          u"WHERE k.MaNhom = ? ORDER BY k.SBDIndex, k.HotenIndex, k.Ngaysinh, k.Gioitinh"_s;
    db::Statement read(connection, sql);
    read.bindAll({groupCode});
    QList<Candidate> candidates;
    while (read.step())
        candidates.append({read.value(0).toString(), read.value(1), read.value(2), read.value(3), read.value(4),
                           read.value(5), read.value(6)});
    return candidates;
}

QList<SortKey> ParseSortText(const QString& sortText)
{
    QList<SortKey> keys;
    for (const QString& piece : sortText.split(u',')) {
        const QStringList words = piece.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortKey key;
        const QString field = words.first().toLower();
        // Names are compared in lower case. An unknown name skips its whole piece, so "ten DESC"
        // adds no key.
        if (field == u"hotenindex"_s)
            key.field = SortKey::NameKey;
        else if (field == u"ngaysinh"_s)
            key.field = SortKey::BirthDate;
        else if (field == u"gioitinh"_s)
            key.field = SortKey::Gender;
        else
            continue;
        // Only the second word is checked: "DESC" in any case sorts descending, and anything else
        // sorts ascending.
        key.descending = words.size() > 1 && words.at(1).compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
        keys.append(key);
    }
    return keys;
}

namespace {

// One candidate's value of one sort key, worked out once before sorting:
// Null before any value; genders by whether they are male; name keys
// (printable ASCII) and dates (ISO text) as text.
struct KeyValue
{
    bool null = true;
    bool male = false;
    QString text;
};

KeyValue keyValue(const Candidate& c, SortKey::Field field)
{
    const QVariant& v = field == SortKey::NameKey ? c.nameKey : field == SortKey::BirthDate ? c.birthDate : c.gender;
    if (v.isNull())
        return {};
    if (field == SortKey::Gender)
        return {false, IsTrue(v), {}};
    return {false, false, v.toString()};
}

// -1, 0 or 1 for one key, ascending.
int compareKey(const KeyValue& x, const KeyValue& y)
{
    if (x.null || y.null)
        return x.null == y.null ? 0 : (x.null ? -1 : 1);
    if (x.male != y.male)
        return x.male ? 1 : -1;
    // QString::compare is case-sensitive and compares UTF-16 code units.
    const int c = x.text.compare(y.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

void SortCandidates(QList<Candidate>& candidates, const QList<SortKey>& keys)
{
    if (keys.isEmpty())
        return;
    const qsizetype count = candidates.size();
    const qsizetype width = keys.size();
    // Key values are computed once into a row-major table: with 3 keys, candidate 2's key 1 sits
    // at index 2 × 3 + 1 = 7.
    std::vector<KeyValue> values(static_cast<size_t>(count * width));
    for (qsizetype i = 0; i < count; ++i)
        for (qsizetype k = 0; k < width; ++k)
            values[size_t(i * width + k)] = keyValue(candidates.at(i), keys.at(k).field);
    std::vector<qsizetype> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Indices are sorted instead of candidates. The first unequal key decides, with descending
    // flipping only that key. When all keys are equal the result is false, and stable_sort keeps
    // the read order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < width; ++k) {
            const int c = compareKey(values[size_t(a * width + k)], values[size_t(b * width + k)]);
            if (c != 0)
                return keys.at(k).descending ? c > 0 : c < 0;
        }
        return false;
    });
    QList<Candidate> sorted;
    sorted.reserve(count);
    for (qsizetype i : order)
        sorted.append(std::move(candidates[i]));
    candidates = std::move(sorted);
}

StoreResult StoreNumbers(const db::Connection& connection, const QString& groupCode, const QStringList& pupilCodes,
                         const QStringList& numbers)
{
    StoreResult result;
    // Pupil codes and numbers pair by position; entries beyond the shorter list are ignored.
    const qsizetype count = std::min(pupilCodes.size(), numbers.size());
    db::Transaction transaction(connection);

    // The numbers every other registration keeps, with its group. Codes and
    // numbers are matched as their NOCASE columns match them: a pupil whose
    // code differs from a renumbered one only in the case of a Vietnamese
    // letter is another pupil.
    QSet<QString> renumbered;
    renumbered.reserve(count);
    for (qsizetype j = 0; j < count; ++j)
        renumbered.insert(db::NoCaseKey(pupilCodes.at(j)));
    QHash<QString, qsizetype> wanted;
    wanted.reserve(count);
    for (qsizetype j = 0; j < count; ++j)
        wanted.insert(db::NoCaseKey(numbers.at(j)), j);
    std::map<QString, QVariant> clashes; // by group code
    db::Statement kept(connection,
                       u"SELECT k.MaHocSinh, k.SBD, k.MaNhom, g.TenNhom FROM exmDangKyThi k "
                       u"LEFT JOIN exmDSnhom g ON g.MaNhom = k.MaNhom WHERE k.SBD IS NOT NULL AND k.SBD <> ''"_s);
    while (kept.step()) {
        // A registration clashes when its number is among the new ones, unless its pupil code is
        // one being renumbered here.
        if (!wanted.contains(db::NoCaseKey(kept.value(1).toString())))
            continue;
        if (renumbered.contains(db::NoCaseKey(kept.value(0).toString())))
            continue;
        const QString code = kept.value(2).toString();
        // emplace keeps one entry per group code; the map orders by code. A Null group name, or a
        // group with no row, falls back to its code.
        clashes.emplace(code, kept.value(3).isNull() ? QVariant(code) : kept.value(3));
    }
    if (!clashes.empty()) {
        result.status = StoreResult::Clash;
        for (const auto& [code, name] : clashes)
            result.clashingGroups.append(name);
        return result;
    }

    ProgressRun run(u"Đánh số báo danh"_s, count);
    db::Statement update(connection,
                         u"UPDATE exmDangKyThi SET SBD = ?, SBDIndex = ? WHERE MaHocSinh = ? AND MaNhom = ?"_s);
    for (qsizetype j = 0; j < count; ++j) {
        update.bind(1, numbers.at(j));
        // The order index is the 1-based position, matching the number's automatic part.
        update.bind(2, qint64(j + 1));
        update.bind(3, pupilCodes.at(j));
        update.bind(4, groupCode);
        const int written = update.execute();
        update.reset();
        // A candidate of the list who left the group since it was read: the
        // list no longer fits, and nothing is written.
        if (written != 1)
            throw db::DbException(
                db::ErrorCode::RowNotFound,
                u"The candidate %1 is no longer in the group; no number was stored."_s.arg(pupilCodes.at(j)),
                u"StoreNumbers"_s,
                u"Học sinh %1 không còn trong nhóm thi (một bản khác của chương trình đã thay đổi danh sách). "
                u"Chưa có số báo danh nào được ghi. Bạn hãy lấy lại danh sách rồi thực hiện lại."_s.arg(
                    pupilCodes.at(j)),
                db::Cause::Changed);
        result.rowsWritten += written;
        // Progress is reported every 256 rows and at the end, so 600 rows step at 256, 512 and
        // 600.
        if ((j + 1) % 256 == 0 || j + 1 == count) {
            if (!run.step(j + 1)) {
                result.status = StoreResult::Cancelled;
                result.rowsWritten = 0;
                // Returning before commit leaves nothing written, so rowsWritten is reset to 0.
                return result; // the transaction rolls back
            }
        }
    }
    transaction.commit();
    return result;
}

} // namespace candidatenumbers
