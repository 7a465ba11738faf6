#include "anonymise/PaperCodes.h"

#include "anonymise/CodeCollisions.h"
#include "common/LegacyRuntime.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QSet>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace papercodes {

namespace {

constexpr int CodeLength = 10;

QString padded(int n, int width)
{
    return QString(u"000000000"_s + QString::number(n)).right(width);
}

int digits(int n)
{
    return int(QString::number(n).size());
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// The candidates of the group who sat the subject, joined to their room's
// bag; the caller adds its own condition and order. The group's candidates
// are read first (CROSS JOIN keeps that order), so only their records are
// looked up.
const QString PapersQuery
    = u"SELECT k.MaHocSinh, k.SBD, p.Phach FROM exmDangKyThi k "
      u"CROSS JOIN exmChitietThi c ON c.MaMon = ? AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
      u"CROSS JOIN exmTuibaithi t ON t.MaNhom = k.MaNhom AND t.MaMon = c.MaMon AND t.PhongThi = k.PhongThi "
      u"LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = c.MaMon "
      u"WHERE k.MaNhom = ? "_s;

// Whether a pupil's paper is one of the group's bagged papers of the
// subject: one lookup by the pupil's key.
const QString PaperQuery
    = u"SELECT k.MaHocSinh FROM exmDangKyThi k "
      u"CROSS JOIN exmChitietThi c ON c.MaMon = ?1 AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
      u"CROSS JOIN exmTuibaithi t ON t.MaNhom = k.MaNhom AND t.MaMon = c.MaMon AND t.PhongThi = k.PhongThi "
      u"WHERE k.MaHocSinh = ?3 AND k.MaNhom = ?2"_s;

QList<Paper> readPapers(db::Statement& read)
{
    QList<Paper> papers;
    while (read.step())
        papers.append({.pupilCode = text(read.value(0)), .number = read.value(1), .code = read.value(2)});
    return papers;
}

} // namespace

QString Sequence(int i, int n)
{
    return padded(i, digits(n));
}

QStringList AutomaticCodes(int n)
{
    QStringList codes;
    codes.reserve(n);
    for (int i = 1; i <= n; ++i)
        codes.append(Sequence(i, n));
    return codes;
}

QStringList CustomCodes(const QString& subjectCode, int bagIndex, int bagCount, int n, Layout layout)
{
    const QString subject = TrimBlanks(subjectCode);
    const QString bag = padded(bagIndex, digits(std::max(bagCount - 1, 0)));
    QStringList codes;
    codes.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const QString seq = Sequence(i, n);
        codes.append(layout == Layout::SubjectFirst ? QString(subject + bag + seq).right(CodeLength)
                                                    : QString(bag + seq + subject).left(CodeLength));
    }
    return codes;
}

QList<Bag> LoadBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    QList<Bag> bags;
    db::Statement read(connection,
                       u"SELECT PhongThi, Tuibaithi FROM exmTuibaithi WHERE MaNhom = ? AND MaMon = ? "
                       u"ORDER BY PhongThi"_s);
    read.bindAll({groupCode, subjectCode});
    while (read.step())
        bags.append({.room = read.value(0).toLongLong(), .code = text(read.value(1))});
    return bags;
}

QList<Paper> ListSubjectPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    // The group's candidates are read in key order (the unary plus keeps the
    // room index from being chosen for the order), so that their records are
    // looked up page by page, and sorted by room and seat afterwards.
    db::Statement read(connection, PapersQuery + u"ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({subjectCode, groupCode});
    return readPapers(read);
}

QList<Paper> ListBagPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           qint64 room)
{
    db::Statement read(connection, PapersQuery + u"AND k.PhongThi = ? ORDER BY k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({subjectCode, groupCode, room});
    return readPapers(read);
}

QStringList SaveCodes(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                      const QStringList& pupilCodes, const QStringList& codes)
{
    db::Transaction transaction(connection);
    // The papers are looked up and written in the order of their pupil codes
    // (the key of the records touched), so that each page is visited once;
    // a pupil given twice keeps the later code, as in the order given.
    QList<qsizetype> order(pupilCodes.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&pupilCodes](qsizetype a, qsizetype b) {
        return pupilCodes.at(a).compare(pupilCodes.at(b), Qt::CaseInsensitive) < 0;
    });
    // Read again under the write lock: every paper given must still be one
    // (its candidate in the group, sat the subject, in a bagged room). Only
    // the papers given are read.
    {
        db::Statement read(connection, PaperQuery);
        for (const qsizetype i : std::as_const(order)) {
            const QString& pupil = pupilCodes.at(i);
            read.bindAll({subjectCode, groupCode, pupil});
            const bool found = read.step() && text(read.value(0)) == pupil;
            read.reset();
            if (!found)
                throw db::DbException(db::ErrorCode::NotAllowed,
                                      u"The paper of %1 is no longer in a bag of the subject; no code was stored. "
                                      u"List the papers again."_s.arg(pupil),
                                      u"Tessarin.PaperCodes"_s);
        }
    }
    db::Statement write(connection,
                        u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?) "
                        u"ON CONFLICT (MaHocSinh, MaMon) DO UPDATE SET Phach = excluded.Phach"_s);
    const QVariant subject(subjectCode);
    for (const qsizetype i : std::as_const(order)) {
        write.bind(1, pupilCodes.at(i));
        write.bind(2, subject);
        write.bind(3, TrimBlanks(codes.at(i)));
        write.execute();
        write.reset();
    }
    // With the new codes in place, the codes the group's papers of the
    // subject hold more than once; those among the new ones refuse the save.
    // A code left with a candidate who has since been marked absent belongs
    // to no paper and is not counted. The group's candidates come from the
    // index of group and pupil, in key order, so their codes are read page by
    // page.
    QStringList shared;
    db::Statement twice(connection,
                        u"SELECT TRIM(p.Phach) FROM exmDangKyThi k "
                        u"CROSS JOIN exmChitietThi c ON c.MaMon = ? AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                        u"CROSS JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = c.MaMon "
                        u"WHERE k.MaNhom = ? AND TRIM(p.Phach) <> '' "
                        u"GROUP BY TRIM(p.Phach) COLLATE NOCASE HAVING COUNT(*) > 1"_s);
    twice.bindAll({subjectCode, groupCode});
    while (twice.step())
        shared.append(twice.value(0).toString());
    if (!shared.isEmpty()) {
        const QStringList collisions = codecollisions::Collisions(codes, shared);
        if (!collisions.isEmpty())
            return collisions; // the transaction rolls back
    }
    transaction.commit();
    return {};
}

} // namespace papercodes
