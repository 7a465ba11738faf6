#include "setup/StartOfYearTakeover.h"

#include "common/Progress.h"
#include "platform/text/SystemHelper.h"
#include "platform/text/VietTextHelper.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace setup {

namespace {

const QString Source = u"StartOfYearTakeover"_s;

struct ListRow
{
    QVariant code;
    QVariant name;
    QVariant birth;
    QVariant gender;
};

} // namespace

QString RegistrationSortKey(const QString& storedName, int charset)
{
    const QString reordered = VietTextHelper::GivenName(storedName) + u' '
                              + VietTextHelper::FamilyMiddleName(storedName);
    return SystemHelper::NameSortKey(VietTextHelper::Convert(reordered, charset, VietTextHelper::TCVN3))
        .left(SystemHelper::NameSortKeyLength);
}

TakeoverResult TakeOverStartOfYearList(const db::Connection& connection, const QString& groupCode,
                                       const QVariant& gradeLevel, int charset)
{
    TakeoverResult result;
    db::Connection year(connection);

    // The grade's pupils, in the order the list gives them.
    std::vector<ListRow> rows;
    {
        db::Statement select(year, u"SELECT mahocsinh, hoten, ngaysinh, gioitinh FROM TempDShocsinh "
                                   u"WHERE khoilop = ?"_s);
        select.bind(1, gradeLevel);
        while (select.step())
            rows.push_back({select.value(0), select.value(1), select.value(2), select.value(3)});
    }
    result.pupils = int(rows.size());
    if (rows.empty())
        return result;

    db::Transaction transaction(year);
    // A code registered already (in any group, or earlier in this run) is
    // passed over: the registration keeps its code and what hangs on it.
    db::Statement insert(year, u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                               u"Gioitinh) SELECT ?1, ?2, ?3, ?4, ?5, ?6 "
                               u"WHERE NOT EXISTS (SELECT 1 FROM exmDangKyThi WHERE MaHocSinh = ?1)"_s);
    ProgressRun run(QString(), qint64(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        if (row.code.isNull() || row.code.toString().trimmed().isEmpty() || row.name.isNull())
            throw db::DbException(94, u"Invalid use of Null"_s, Source);
        const QString name = row.name.toString();
        insert.reset();
        insert.bind(1, row.code);
        insert.bind(2, groupCode);
        insert.bind(3, row.name);
        insert.bind(4, RegistrationSortKey(name, charset));
        insert.bind(5, row.birth);
        insert.bind(6, row.gender);
        if (insert.execute() > 0)
            ++result.registered;
        else
            ++result.alreadyRegistered;
        if (!run.step(qint64(i) + 1)) {
            // The transaction rolls back as it goes out of scope.
            result.registered = 0;
            result.alreadyRegistered = 0;
            result.cancelled = true;
            return result;
        }
    }
    transaction.commit();
    return result;
}

} // namespace setup
