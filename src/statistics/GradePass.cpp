/*
 * Keeps codes read during a pass over a grade's candidates, and tracks which classes met have a
 * candidate who sat. StoredCode copies a column's storage class, its number and its bytes, so
 * later rows are compared by class and bytes and the code binds back to another statement in the
 * same class. PassClasses numbers class names in the order they are first met and checks the last
 * class met before the map. It runs its prepared sat-anything query only while a class has no
 * candidate known to have sat.
 */
#include "statistics/GradePass.h"

#include "statistics/StatisticsQueries.h"

#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace statistics {

void StoredCode::read(const db::Statement& row, int column)
{
    // The storage class is taken before the bytes because reading the bytes may turn a number into
    // a text.
    const Storage storage = row.storage(column);
    read(row, column, storage, row.bytes(column));
}

void StoredCode::read(const db::Statement& row, int column, Storage storage, QByteArrayView bytes)
{
    m_kind = storage;
    if (m_kind == Storage::Integer)
        m_integer = row.integer(column);
    else if (m_kind == Storage::Float)
        m_real = row.real(column);
    // Bytes are kept for every class, numbers included, so is() compares integers and floats by
    // their bytes as well.
    m_bytes.assign(bytes.data(), size_t(bytes.size()));
}

bool StoredCode::sameAs(const db::Statement& row, int column) const
{
    const Storage kind = row.storage(column);
    return is(kind, row.bytes(column));
}

void StoredCode::bind(db::Statement& statement, int index) const
{
    switch (m_kind) {
    case Storage::Null: statement.bind(index, QVariant()); break;
    case Storage::Integer: statement.bindInteger(index, m_integer); break;
    case Storage::Float: statement.bind(index, QVariant(m_real)); break;
    case Storage::Text: statement.bindText(index, QString::fromUtf8(bytes())); break;
    case Storage::Blob: statement.bind(index, QVariant(bytes().toByteArray())); break;
    }
}

PassClasses::PassClasses(const db::Connection& year)
    : m_satAny(std::make_unique<db::Statement>(year, u"SELECT "_s + SatAnySql(u"?1"_s)))
{
}

PassClasses::~PassClasses() = default;

int PassClasses::meet(QByteArrayView name)
{
    // Consecutive rows of one class return here without building a string key.
    if (m_last >= 0 && name == QByteArrayView(m_classes[size_t(m_last)].name))
        return m_last;
    // A new name gets the current size as its number, so numbers match positions in m_classes; a
    // name met before keeps its first number.
    const auto [it, added] = m_index.try_emplace(std::string(name.data(), size_t(name.size())), int(m_classes.size()));
    if (added)
        m_classes.push_back({it->first, false});
    m_last = it->second;
    return m_last;
}

void PassClasses::candidate(int cls, const StoredCode& pupil, bool sat)
{
    Met& c = m_classes[size_t(cls)];
    // Once a class is known to have sat, no further candidate of it costs a query.
    if (c.sat)
        return;
    if (sat) {
        c.sat = true;
        return;
    }
    m_satAny->reset();
    pupil.bind(*m_satAny, 1);
    // No result row counts as not sat.
    c.sat = m_satAny->step() && m_satAny->integer(0) != 0;
}

QStringList PassClasses::satNames() const
{
    std::vector<const Met*> sat;
    for (const Met& c : m_classes)
        if (c.sat)
            sat.push_back(&c);
    // The sort is by raw bytes; after decoding and trimming, a name equal to the one before it is
    // skipped, so duplicates drop out only when they sort next to each other.
    std::sort(sat.begin(), sat.end(), [](const Met* a, const Met* b) { return a->name < b->name; });
    QStringList names;
    for (const Met* c : sat) {
        const QString name = QString::fromUtf8(c->name).trimmed();
        if (names.isEmpty() || names.last() != name)
            names.append(name);
    }
    return names;
}

} // namespace statistics
