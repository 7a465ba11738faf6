#include "anonymise/PaperCodes.h"

#include "anonymise/CodeCollisions.h"
#include "common/LegacyRuntime.h"
#include "platform/db/Connection.h"

#include <QSet>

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
// bag; the caller adds its own condition and order.
const QString PapersQuery =
    u"SELECT k.MaHocSinh, k.SBD, p.Phach FROM exmDangKyThi k "
    u"JOIN exmChitietThi c ON c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
    u"JOIN exmTuibaithi t ON t.MaNhom = k.MaNhom AND t.MaMon = c.MaMon AND t.PhongThi = k.PhongThi "
    u"LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = c.MaMon "
    u"WHERE k.MaNhom = ? AND c.MaMon = ? "_s;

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
    db::Statement read(connection, u"SELECT PhongThi, Tuibaithi FROM exmTuibaithi WHERE MaNhom = ? AND MaMon = ? "
                                   u"ORDER BY PhongThi"_s);
    read.bindAll({groupCode, subjectCode});
    while (read.step())
        bags.append({.room = read.value(0).toLongLong(), .code = text(read.value(1))});
    return bags;
}

QList<Paper> ListSubjectPapers(const db::Connection& connection, const QString& groupCode,
                               const QString& subjectCode)
{
    db::Statement read(connection, PapersQuery + u"ORDER BY k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({groupCode, subjectCode});
    return readPapers(read);
}

QList<Paper> ListBagPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           qint64 room)
{
    db::Statement read(connection,
                       PapersQuery + u"AND k.PhongThi = ? ORDER BY k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({groupCode, subjectCode, room});
    return readPapers(read);
}

QStringList CodeCollisions(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           const QStringList& pupilCodes, const QStringList& codes)
{
    QSet<QString> coded;
    for (const QString& p : pupilCodes)
        coded.insert(TrimBlanks(p).toUpper());
    QStringList taken;
    db::Statement read(connection, u"SELECT p.MaHocSinh, p.Phach FROM exmPhach p "
                                   u"JOIN exmDangKyThi k ON k.MaHocSinh = p.MaHocSinh "
                                   u"WHERE k.MaNhom = ? AND p.MaMon = ? AND p.Phach IS NOT NULL"_s);
    read.bindAll({groupCode, subjectCode});
    while (read.step())
        if (!coded.contains(TrimBlanks(text(read.value(0))).toUpper()))
            taken.append(read.value(1).toString());
    return codecollisions::Collisions(codes, taken);
}

QStringList SaveCodes(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                      const QStringList& pupilCodes, const QStringList& codes)
{
    db::Transaction transaction(connection);
    const QStringList collisions = CodeCollisions(connection, groupCode, subjectCode, pupilCodes, codes);
    if (!collisions.isEmpty())
        return collisions;
    db::Statement update(connection, u"UPDATE exmPhach SET Phach = ? WHERE MaHocSinh = ? AND MaMon = ?"_s);
    db::Statement add(connection, u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?)"_s);
    for (qsizetype i = 0; i < pupilCodes.size(); ++i) {
        const QString code = TrimBlanks(codes.at(i));
        update.bindAll({code, pupilCodes.at(i), subjectCode});
        const int changed = update.execute();
        update.reset();
        if (changed == 0) {
            add.bindAll({pupilCodes.at(i), subjectCode, code});
            add.execute();
            add.reset();
        }
    }
    transaction.commit();
    return {};
}

} // namespace papercodes
