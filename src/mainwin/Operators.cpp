/*
 * Implements the operator rules over the exmUsers table with db::Statement, db::Connection and
 * db::Transaction. The ID helpers idText and UserIDNumber drive three things: the sort in
 * LoadOperators, the choice in NextUserID and the dense numbering in RenumberUserIDs.
 * DeleteOperator calls RenumberUserIDs inside its own transaction. New passwords pass through
 * StoredPasswordFor or HashPassword, and old ones are checked with OperatorPasswordMatches.
 */
#include "mainwin/Operators.h"

#include "common/LegacyRuntime.h"
#include "data/PasswordHash.h"
#include "mainwin/LoginLookup.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace operators {

namespace {

// Null and blank IDs both give an empty text, so every helper below treats them alike as "no ID".
QString idText(const QVariant& id)
{
    return id.isNull() ? QString() : id.toString().trimmed();
}

bool hasId(const QVariant& id)
{
    return !idText(id).isEmpty();
}

} // namespace

QString FormatUserID(int level, qint64 number)
{
    // A field width of 4 with '0' fill pads short numbers but never cuts long ones, so 12345 keeps
    // all five digits.
    return u"U"_s + QString::number(level) + u"%1"_s.arg(number, 4, 10, QLatin1Char('0'));
}

qint64 UserIDNumber(const QVariant& id)
{
    const QString text = idText(id);
    if (text.isEmpty())
        return 0;
    // The digit straight after U is the level and is not captured, so "U10003" yields "0003".
    static const QRegularExpression standard(u"^[Uu][0-9]([0-9]+)$"_s);
    QString digits;
    const QRegularExpressionMatch m = standard.match(text);
    if (m.hasMatch()) {
        digits = m.captured(1);
    } else {
        // Fallback: drop trailing non-digits, then walk back over the digit run. For "U2-7a", end
        // stops after "7" and start stops at "-", giving "7".
        int end = int(text.size());
        while (end > 0 && !text.at(end - 1).isDigit())
            --end;
        int start = end;
        while (start > 0 && text.at(start - 1).isDigit())
            --start;
        digits = text.mid(start, end - start);
    }
    // An ID with no digits leaves end at 0, so digits is empty.
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    // A digit run beyond qint64 range fails to convert, and ok false then gives 0.
    const qint64 number = digits.toLongLong(&ok);
    return ok && number >= 0 ? number : 0;
}

QList<OperatorRow> LoadOperators(const db::Connection& connection, int level)
{
    QList<OperatorRow> rows;
    db::Statement read(connection,
                       u"SELECT UserID, UserName, UserLevel, EnablePassword, Password FROM exmUsers "
                       u"WHERE UserLevel = ?"_s);
    read.bindAll({level});
    while (read.step()) {
        OperatorRow row;
        row.userId = read.value(0);
        row.userName = read.value(1).toString();
        row.level = int(read.value(2).toLongLong());
        row.enablePassword = IsTrue(read.value(3));
        const QVariant password = read.value(4);
        // Only this flag leaves the function; the stored hash is not copied into the row.
        row.hasPassword = !password.isNull() && !password.toString().isEmpty();
        rows.append(row);
    }
    // A stable sort keeps the query's order among rows that compare equal in every key.
    std::stable_sort(rows.begin(), rows.end(), [](const OperatorRow& a, const OperatorRow& b) {
        const bool ia = hasId(a.userId);
        const bool ib = hasId(b.userId);
        // Returning !ia places a row without an ID before one with an ID.
        if (ia != ib)
            return !ia;
        const qint64 na = UserIDNumber(a.userId);
        const qint64 nb = UserIDNumber(b.userId);
        if (na != nb)
            return na < nb;
        // Breaks ties between IDs that carry the same number, such as "U10003" and "GV-3", which
        // both give 3.
        return idText(a.userId).compare(idText(b.userId), Qt::CaseInsensitive) < 0;
    });
    return rows;
}

QString NextUserID(const db::Connection& connection, int level)
{
    // highest reads only the level's rows, while taken holds the upper-cased IDs of every level.
    qint64 highest = 0;
    QSet<QString> taken;
    db::Statement read(connection, u"SELECT UserID, UserLevel FROM exmUsers"_s);
    while (read.step()) {
        const QVariant id = read.value(0);
        if (!hasId(id))
            continue;
        taken.insert(idText(id).toUpper());
        const QVariant rowLevel = read.value(1);
        if (!rowLevel.isNull() && rowLevel.toLongLong() == level)
            highest = std::max(highest, UserIDNumber(id));
    }
    qint64 number = highest + 1;
    // Example: level 1 with highest 2 tries U10003. If another level's row holds "u10003", taken
    // contains "U10003", so U10004 is returned.
    while (taken.contains(FormatUserID(level, number).toUpper()))
        ++number;
    return FormatUserID(level, number);
}

int RenumberUserIDs(const db::Connection& connection, int level)
{
    // Opened before the read, so the list the numbers come from and the updates share one
    // transaction.
    db::Transaction transaction(connection);
    const QList<OperatorRow> rows = LoadOperators(connection, level);
    db::Statement update(connection, u"UPDATE exmUsers SET UserID = ? WHERE UserName = ?"_s);
    int written = 0;
    // number only advances for rows with an ID, so those rows get 1, 2, 3… without gaps.
    qint64 number = 0;
    for (const OperatorRow& row : rows) {
        if (!hasId(row.userId))
            continue;
        const QString wanted = FormatUserID(level, ++number);
        // Exact text comparison, so a stored "u10001" differs from "U10001" and is rewritten.
        if (row.userId.toString() == wanted)
            continue;
        update.reset();
        update.bindAll({wanted, row.userName});
        // Adds up the rows each UPDATE reports.
        written += update.execute();
    }
    transaction.commit();
    return written;
}

bool IsAdminName(const QString& userName)
{
    return SameName(userName, u"Admin"_s);
}

Access EditAccess(int level, const QString& selectedName, const QString& currentUser)
{
    // Any nonzero level is allowed without checking names.
    if (level != 0)
        return Access::Allowed;
    if (IsAdminName(selectedName))
        return Access::Ignored;
    if (IsAdminName(currentUser) || SameName(currentUser, selectedName))
        return Access::Allowed;
    return Access::Refused;
}

Access DeleteAccess(int level, const QString& selectedName, const QString& currentUser)
{
    if (level != 0)
        return Access::Allowed;
    if (IsAdminName(selectedName))
        return Access::Ignored;
    return IsAdminName(currentUser) ? Access::Allowed : Access::Refused;
}

bool OperatorNameExists(const db::Connection& connection, const QString& userName)
{
    db::Connection c = connection;
    // Both sides are trimmed and upper-cased, so "  admin " matches a stored "ADMIN".
    return c.scalar(u"SELECT COUNT(*) FROM exmUsers WHERE UCASE(TRIM(UserName)) = UCASE(?)"_s,
                    {userName.trimmed()})
               .toLongLong()
        > 0;
}

QVariant StoredPasswordFor(const QString& typedPassword, bool enablePassword)
{
    // Text of only blanks gives Null. Any other text is hashed untrimmed, with its blanks kept.
    if (!enablePassword || typedPassword.trimmed().isEmpty())
        return QVariant();
    return HashPassword(typedPassword);
}

QString CreateOperator(const db::Connection& connection, const QString& userName, int level,
                       const QString& typedPassword, bool enablePassword)
{
    // Hashing is slow: done before the transaction holds the file.
    const QVariant password = StoredPasswordFor(typedPassword, enablePassword);
    db::Connection c = connection;
    db::Transaction transaction(c);
    // Taken inside the transaction, so the ID lookup and the INSERT are committed together.
    const QString id = NextUserID(c, level);
    c.execute(u"INSERT INTO exmUsers (UserID, UserName, UserLevel, Password, EnablePassword) "
              u"VALUES (?, ?, ?, ?, ?)"_s,
              {id, userName, level, password, enablePassword});
    transaction.commit();
    return id;
}

int UpdateOperator(const db::Connection& connection, const QString& userName, const QString& typedPassword,
                   bool enablePassword)
{
    db::Connection c = connection;
    // This is the only case that keeps the stored hash. With the password off, StoredPasswordFor
    // yields Null whatever was typed.
    if (enablePassword && typedPassword.isEmpty()) {
        // Empty boxes: the stored password stays as it is.
        return c.execute(u"UPDATE exmUsers SET EnablePassword = ? WHERE UserName = ?"_s, {true, userName});
    }
    return c.execute(u"UPDATE exmUsers SET Password = ?, EnablePassword = ? WHERE UserName = ?"_s,
                     {StoredPasswordFor(typedPassword, enablePassword), enablePassword, userName});
}

int DeleteOperator(const db::Connection& connection, const QString& userName, int level)
{
    db::Connection c = connection;
    db::Transaction transaction(c);
    // The delete matches by name alone; the level only chooses which list is renumbered.
    const int deleted = c.execute(u"DELETE FROM exmUsers WHERE UserName = ?"_s, {userName});
    // Runs inside this transaction, so the deletion and the renumbering commit together.
    if (deleted > 0)
        RenumberUserIDs(c, level);
    transaction.commit();
    return deleted;
}

PasswordChange ChangeOwnPassword(const db::Connection& connection, const QString& userName, int level,
                                 const QString& oldPassword, const QString& newPassword)
{
    db::Connection c = connection;
    QString stored;
    {
        db::Statement read(c, u"SELECT Password FROM exmUsers WHERE UserName = ? AND UserLevel = ?"_s);
        read.bindAll({userName, level});
        if (!read.step())
            return PasswordChange::NoOperator;
        const QVariant value = read.value(0);
        // A Null hash becomes an empty string for the comparison.
        stored = value.isNull() ? QString() : value.toString();
    }
    if (!OperatorPasswordMatches(userName, stored, oldPassword))
        return PasswordChange::WrongOldPassword;
    // Unlike StoredPasswordFor, only the exact empty string removes the password, and blank text
    // is hashed.
    const QVariant newValue = newPassword.isEmpty() ? QVariant() : QVariant(HashPassword(newPassword));
    const int written = c.execute(u"UPDATE exmUsers SET Password = ? WHERE UserName = ? AND UserLevel = ?"_s,
                                  {newValue, userName, level});
    // Zero rows written means the operator vanished after the read.
    return written > 0 ? PasswordChange::Changed : PasswordChange::NoOperator;
}

QString NameForMessage(const QString& storedName, int charset)
{
    // Escaping comes last, so toUpper cannot change what the escaping adds.
    return msgbox::escapeMarkup(VietTextHelper::decode(storedName, charset).trimmed().toUpper());
}

bool IsNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Lower-case and upper-case ASCII letters pass, and so do the six signs from '[' to '`'.
    // Letters with diacritics fall outside the range and are refused.
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'z');
}

} // namespace operators
