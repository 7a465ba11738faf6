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
    bool registered = false; // the exam registers the code already
};

} // namespace

TakeoverResult TakeOverStartOfYearList(const db::Connection& connection, const QString& groupCode,
                                       const QVariant& gradeLevel, int charset)
{
    TakeoverResult result;
    db::Connection year(connection);

    // The grade's pupils, in the order the list gives them, each with
    // whether the exam registers the code already (in any group).
    std::vector<ListRow> rows;
    {
        db::Statement select(year,
                             u"SELECT t.mahocsinh, t.hoten, t.ngaysinh, t.gioitinh, "
                             u"EXISTS (SELECT 1 FROM exmDangKyThi k WHERE k.MaHocSinh = t.mahocsinh) "
                             u"FROM TempDShocsinh t WHERE t.khoilop = ?"_s);
        select.bind(1, gradeLevel);
        while (select.step())
            rows.push_back({select.value(0), select.value(1), select.value(2), select.value(3),
                            select.value(4).toLongLong() != 0});
    }
    result.pupils = int(rows.size());
    if (rows.empty())
        return result;

    db::Transaction transaction(year);
    db::Statement insert(year,
                         u"INSERT OR IGNORE INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                         u"Gioitinh) VALUES (?, ?, ?, ?, ?, ?)"_s);
    ProgressRun run(QString(), qint64(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        if (row.code.isNull() || row.code.toString().trimmed().isEmpty() || row.name.isNull())
            throw db::DbException(94, u"Invalid use of Null"_s, Source);
        // A code registered already is passed over: the registration keeps
        // its code, its group and what hangs on it.
        if (row.registered) {
            ++result.alreadyRegistered;
        } else {
            insert.reset();
            insert.bind(1, row.code);
            insert.bind(2, groupCode);
            insert.bind(3, row.name);
            insert.bind(4, SystemHelper::RegistrationSortKey(row.name.toString(), charset));
            insert.bind(5, row.birth);
            insert.bind(6, row.gender);
            // A code the list gives twice is registered once.
            if (insert.execute() > 0)
                ++result.registered;
            else
                ++result.alreadyRegistered;
        }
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
