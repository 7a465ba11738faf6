#pragma once
// Which of the codes about to be stored would be shared by two bags or two
// papers of one subject. Codes compare trimmed of blanks and without case
// for the letters A to Z, as the key columns of the exam tables compare.
#include <QString>
#include <QStringList>

namespace codecollisions {

// The code as codes compare: trimmed, then as the store's NOCASE columns
// match it (db::NoCaseKey).
QString Key(const QString& code);

// The codes that appear twice among `codes` or also among `taken`, each
// named once (as first written in `codes`), in the order first met. Empty
// codes are never compared.
QStringList Collisions(const QStringList& codes, const QStringList& taken);

// The message refusing the save, naming the codes (escaped for the mark-up).
QString CollisionMessage(const QStringList& collisions);

} // namespace codecollisions
