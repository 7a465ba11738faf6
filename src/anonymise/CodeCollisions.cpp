/*
 * Finds which codes in a batch about to be stored clash, either with each other or with codes
 * already taken, and builds the message that refuses the save.
 */
#include "anonymise/CodeCollisions.h"

#include "common/LegacyRuntime.h"
#include "platform/db/ValueOrder.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace codecollisions {

namespace {

constexpr qsizetype NamedAtMost = 10;

} // namespace

QString Key(const QString& code)
{
    return db::NoCaseKey(TrimBlanks(code));
}

QStringList Collisions(const QStringList& codes, const QStringList& taken)
{
    QSet<QString> takenKeys;
    for (const QString& t : taken)
        if (const QString k = Key(t); !k.isEmpty())
            takenKeys.insert(k);
    QHash<QString, QString> first; // key -> the code as first written
    QSet<QString> named;
    QStringList out;
    for (const QString& code : codes) {
        const QString k = Key(code);
        // Blank codes are skipped.
        if (k.isEmpty())
            continue;
        const auto seen = first.constFind(k);
        const bool twice = seen != first.constEnd();
        const QString written = twice ? *seen : TrimBlanks(code);
        if (!twice)
            first.insert(k, written);
        // A key is named only once, in the form first written: codes {"a1", " A1 ", "b2"} with
        // taken {"B2"} give {"a1", "b2"}.
        if ((twice || takenKeys.contains(k)) && !named.contains(k)) {
            named.insert(k);
            out.append(written);
        }
    }
    return out;
}

QString CollisionMessage(const QStringList& collisions)
{
    // At most ten codes are named; with 12 collisions, the first ten are followed by ", …".
    QStringList shown = collisions.mid(0, NamedAtMost);
    for (QString& s : shown)
        s = msgbox::escapeMarkup(s);
    QString list = shown.join(u", "_s);
    if (collisions.size() > NamedAtMost)
        list += u", …"_s;
    return u"Các mã sau bị trùng trong cùng một môn thi: <b>"_s + list
        + u"<nb> !<br>Chưa ghi lại, hãy mã hoá lại.<bo Đó&ng><ix>"_s;
}

} // namespace codecollisions
