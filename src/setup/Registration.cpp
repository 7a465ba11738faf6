/*
 * Reads grades, classes, exam groups and registrations from the school-year database. It builds
 * candidate lists by joining the year's pupils with the master list of a school database, attached
 * under the alias attachFile() returns. RegistrationBatch holds one group's registrations as
 * stored codes plus pending additions and removals, all keyed by CodeKey. save() writes them in
 * one transaction and then folds them into the stored set. load() must come first, since add()
 * stamps new rows with the loaded group and save() deletes and inserts only under it.
 */
#include "setup/Registration.h"

#include "common/LegacyRuntime.h"
#include "common/ShownValues.h"
#include "platform/db/ValueOrder.h"

#include <QDate>

#include <vector>

using namespace Qt::StringLiterals;

namespace registration {

namespace {

// Maps Null to a null QString instead of converting it; every column this file reads as text
// passes through here.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// "?, ?, ?" for n values.
QString placeholders(qsizetype n)
{
    // n = 0 gives an empty string, a case candidates() never reaches because it returns first on
    // an empty list.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << u"?"_s;
    return marks.join(u", "_s);
}

// Reads rows of (code, name, class, sort key, birth date, gender[, group]).
QList<PupilRow> readPupils(db::Statement& s, bool withGroup)
{
    // Birth date and gender stay QVariant so Null survives; column 6 is read only with withGroup,
    // otherwise groupCode stays empty.
    QList<PupilRow> rows;
    while (s.step()) {
        PupilRow row;
        row.code = text(s.value(0));
        row.name = text(s.value(1));
        row.className = text(s.value(2));
        row.sortKey = text(s.value(3));
        row.birthDate = s.value(4);
        row.male = s.value(5);
        if (withGroup)
            row.groupCode = text(s.value(6));
        rows << row;
    }
    return rows;
}

// The pupils of the year (y) beside their school record (f1, in the school
// file attached as `school`), selected as readPupils() reads them.
QString schoolPupils(const QString& school)
{
    // Gives only SELECT and FROM, ending in a space for the caller's WHERE. The inner join drops
    // year pupils missing from the school file, and birth date and gender come from that file
    // (f1).
    return u"SELECT y.Mahocsinh, y.Hoten, y.Tenlop, y.HotenIndex, f1.Ngaysinh, f1.Gioitinh "
           u"FROM mDSHocsinh AS y INNER JOIN "_s
        + school + u".mDSHocsinh AS f1 ON y.Mahocsinh = f1.Mahocsinh "_s;
}

QList<PupilRow> candidates(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                           const QString& classCondition, const QStringList& values)
{
    // An empty choice returns before the school file is attached, since the IN list would have no
    // placeholders.
    if (values.isEmpty())
        return {};
    db::Connection connection(year);
    const QString school = connection.attachFile(schoolDbPath);
    // For classes {"6A", "6B"} the text reads y.Tenlop IN (SELECT Tenlop FROM mDSLophoc WHERE
    // Tenlop IN (?, ?)), and the extra parenthesis closes the outer IN. Parameters bind the values
    // first, then groupCode. Pupils held by another group drop out; pupils already in this group
    // stay.
    db::Statement s(connection,
                    schoolPupils(school) + u"WHERE y.Khonghoc = 0 AND y.Tenlop IN ("_s + classCondition
                        + placeholders(values.size())
                        + u")) AND y.Mahocsinh NOT IN "
                          u"(SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom <> ?) "
                          u"ORDER BY y.HotenIndex, f1.Gioitinh, f1.Ngaysinh"_s);
    db::Params params;
    for (const QString& v : values)
        params << v;
    params << groupCode;
    s.bindAll(params);
    return readPupils(s, false);
}

} // namespace

QString CodeKey(const QString& code)
{
    return db::NoCaseKey(code);
}

QList<GroupRow> ReadGroups(const db::Connection& year)
{
    return ReadExamGroupList(year, ExamGroupOrder::AsEntered);
}

QList<GradeRow> ReadGrades(const db::Connection& year, bool byCode)
{
    QList<GradeRow> grades;
    db::Statement s(year,
                    byCode ? u"SELECT Makhoilop, Tenkhoilop FROM mDSKhoilop ORDER BY Makhoilop"_s
                           : u"SELECT Makhoilop, Tenkhoilop FROM mDSKhoilop"_s);
    while (s.step())
        grades << GradeRow{text(s.value(0)), text(s.value(1))};
    return grades;
}

QStringList ReadClasses(const db::Connection& year)
{
    QStringList classes;
    db::Statement s(year, u"SELECT Tenlop FROM mDSLophoc ORDER BY Tenlop"_s);
    while (s.step())
        classes << text(s.value(0));
    return classes;
}

QList<GradeClassRow> ReadGradeClasses(const db::Connection& year)
{
    QList<GradeClassRow> rows;
    db::Statement s(year, u"SELECT TenLop, MakhoiLop FROM mPhanKhoiLop ORDER BY MakhoiLop, TenLop"_s);
    while (s.step())
        rows << GradeClassRow{text(s.value(0)), text(s.value(1))};
    return rows;
}

QList<PupilRow> ReadGroupRegistrations(const db::Connection& year, const QString& groupCode)
{
    // Name, sort key, birth date and gender come from the registration row, only the class from
    // the year list; the inner join leaves out registrations whose pupil is missing from
    // mDSHocsinh.
    db::Statement s(year,
                    u"SELECT r.MaHocSinh, r.Hoten, y.Tenlop, r.HotenIndex, r.Ngaysinh, r.Gioitinh, r.MaNhom "
                    u"FROM mDSHocsinh AS y INNER JOIN exmDangKyThi AS r ON y.Mahocsinh = r.MaHocSinh "
                    u"WHERE r.MaNhom = ? ORDER BY r.HotenIndex, r.Gioitinh, r.Ngaysinh"_s);
    s.bindAll({groupCode});
    return readPupils(s, true);
}

QSet<QString> PupilsOfOtherGroups(const db::Connection& year, const QString& groupCode)
{
    QSet<QString> codes;
    db::Statement s(year, u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom <> ?"_s);
    s.bindAll({groupCode});
    // Keys use CodeKey, the form WithoutRegistered expects in exclude.
    while (s.step())
        codes.insert(CodeKey(text(s.value(0))));
    return codes;
}

QList<PupilRow> CandidatesOfClasses(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                                    const QStringList& classNames)
{
    return candidates(year, schoolDbPath, groupCode, u"SELECT Tenlop FROM mDSLophoc WHERE Tenlop IN ("_s, classNames);
}

QList<PupilRow> CandidatesOfGrades(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                                   const QStringList& gradeCodes)
{
    // DISTINCT lists a class once even when several chosen grades hold it.
    return candidates(year, schoolDbPath, groupCode, u"SELECT DISTINCT TenLop FROM mPhanKhoiLop WHERE MakhoiLop IN ("_s,
                      gradeCodes);
}

void RegistrationBatch::load(const db::Connection& year, const QString& groupCode)
{
    // The codes are gathered before clear(), so the batch changes only after the read completes.
    // Values keep the stored spelling that save() binds for deletion; of two codes sharing a key,
    // the later wins.
    QHash<QString, QString> stored;
    db::Statement s(year, u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?"_s);
    s.bindAll({groupCode});
    while (s.step()) {
        const QString code = text(s.value(0));
        stored.insert(CodeKey(code), code);
    }
    clear();
    m_group = groupCode;
    m_stored = std::move(stored);
}

void RegistrationBatch::clear()
{
    m_group.clear();
    m_stored.clear();
    m_added.clear();
    m_addedKeys.clear();
    m_removed.clear();
}

// add() never puts a stored key into m_addedKeys, so a code is never both stored and added.
bool RegistrationBatch::contains(const QString& code) const
{
    const QString key = CodeKey(code);
    if (m_stored.contains(key))
        return !m_removed.contains(key);
    return m_addedKeys.contains(key);
}

// A new pupil is copied with groupCode set to the loaded group and appended, so save() inserts in
// the order pupils were added.
bool RegistrationBatch::add(const PupilRow& pupil)
{
    if (contains(pupil.code))
        return false;
    const QString key = CodeKey(pupil.code);
    if (m_stored.contains(key)) {
        m_removed.remove(key); // back to the stored row
        return true;
    }
    PupilRow row = pupil;
    row.groupCode = m_group;
    m_added << row;
    m_addedKeys.insert(key);
    return true;
}

bool RegistrationBatch::remove(const QString& code)
{
    const QString key = CodeKey(code);
    // The loop runs only while the key is among the additions; an addition is simply dropped, as
    // nothing was written for it yet.
    for (qsizetype i = 0; m_addedKeys.contains(key) && i < m_added.size(); ++i) {
        if (CodeKey(m_added.at(i).code) == key) {
            m_added.removeAt(i);
            m_addedKeys.remove(key);
            return true;
        }
    }
    // A stored code is only marked until save(); removing it a second time returns false.
    if (m_stored.contains(key) && !m_removed.contains(key)) {
        m_removed.insert(key);
        return true;
    }
    return false;
}

void RegistrationBatch::save(const db::Connection& year)
{
    if (!hasChanges())
        return;
    db::Connection connection(year);
    db::Transaction transaction(connection);
    if (!m_removed.isEmpty()) {
        // The codes go into a temporary table, then one DELETE a table. The
        // marks, exam-day records and anonymisation codes go with the
        // registration; the tables' cascading keys do the same, this also
        // holds for tables made without them.
        connection.execute(u"CREATE TEMP TABLE RemovedRegistrations (Code TEXT PRIMARY KEY COLLATE NOCASE)"_s);
        {
            db::Statement code(connection, u"INSERT OR IGNORE INTO temp.RemovedRegistrations (Code) VALUES (?)"_s);
            for (const QString& key : std::as_const(m_removed)) {
                code.bindAll({m_stored.value(key)});
                code.execute();
                code.reset();
            }
        }
        const QString removed = u" WHERE MaHocSinh IN (SELECT Code FROM temp.RemovedRegistrations)"_s;
        // The dependent tables go first, then the registrations, which are further limited to
        // m_group.
        for (const QString& table : {u"exmPhach"_s, u"exmDiem"_s, u"exmChitietThi"_s})
            connection.execute(u"DELETE FROM "_s + table + removed);
        connection.execute(u"DELETE FROM exmDangKyThi"_s + removed + u" AND MaNhom = ?"_s, {m_group});
        connection.execute(u"DROP TABLE temp.RemovedRegistrations"_s);
    }
    if (!m_added.isEmpty()) {
        db::Statement insert(connection,
                             u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                             u"Gioitinh) VALUES (?, ?, ?, ?, ?, ?)"_s);
        for (const PupilRow& row : m_added) {
            insert.bindAll({row.code, m_group, row.name, row.sortKey, row.birthDate, row.male});
            insert.execute();
            insert.reset();
        }
    }
    // The in-memory sets change only after commit() returns, so anything thrown earlier leaves
    // them untouched.
    transaction.commit();
    for (const QString& code : m_removed)
        m_stored.remove(code);
    // Added codes enter m_stored in the spelling of their row, the one a later removal will bind.
    for (const PupilRow& row : m_added)
        m_stored.insert(CodeKey(row.code), row.code);
    m_added.clear();
    m_addedKeys.clear();
    m_removed.clear();
}

// Keeps the input order and the first row of each CodeKey; e.g. codes "a1", "A1", "b2" with an
// empty batch and exclude give "a1" and "b2".
QList<PupilRow> WithoutRegistered(const QList<PupilRow>& pupils, const RegistrationBatch& batch,
                                  const QSet<QString>& exclude)
{
    QList<PupilRow> rows;
    QSet<QString> seen;
    for (const PupilRow& row : pupils) {
        const QString key = CodeKey(row.code);
        if (exclude.contains(key) || batch.contains(row.code) || seen.contains(key))
            continue;
        seen.insert(key);
        rows << row;
    }
    return rows;
}

// Missing codes are read in an inner block whose statement and attached connection go out of scope
// before the school connection writes. QVariant keeps a Null name Null. Nothing is opened for
// writing when no code is missing.
int CompleteMasterList(const db::Connection& year, const db::Connection& school, const QString& schoolDbPath)
{
    struct Missing
    {
        QVariant code, name;
    };
    QList<Missing> missing;
    {
        db::Connection connection(year);
        const QString alias = connection.attachFile(schoolDbPath);
        db::Statement s(connection,
                        u"SELECT Mahocsinh, Hoten FROM mDSHocsinh WHERE Mahocsinh NOT IN "
                        u"(SELECT Mahocsinh FROM "_s
                            + alias + u".mDSHocsinh)"_s);
        while (s.step())
            missing << Missing{s.value(0), s.value(1)};
    }
    if (missing.isEmpty())
        return 0;
    db::Connection connection(school);
    db::Transaction transaction(connection);
    db::Statement insert(connection, u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten) VALUES (?, ?)"_s);
    for (const Missing& m : missing) {
        insert.bindAll({m.code, m.name});
        insert.execute();
        insert.reset();
    }
    transaction.commit();
    return int(missing.size());
}

QList<PupilRow> ReadPickerPupils(const db::Connection& year, const QString& schoolDbPath)
{
    db::Connection connection(year);
    const QString school = connection.attachFile(schoolDbPath);
    // Excludes no group and sorts by class first, so the picker lists every attending pupil who
    // stands in the master list.
    db::Statement s(connection, schoolPupils(school) + u"WHERE y.Khonghoc = 0 ORDER BY y.Tenlop, y.HotenIndex"_s);
    return readPupils(s, false);
}

// A birth date as the grids show it: dd/MM/yyyy, empty when Null, a text
// that is no date as stored.
QString RegistrationDateText(const QVariant& value)
{
    return ShownDate(value);
}

// "Nam" for a true gender, otherwise (Null too) "Nữ".
QString RegistrationGenderText(const QVariant& value)
{
    return ShownGender(value);
}

} // namespace registration
