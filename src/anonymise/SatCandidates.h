#pragma once
// The candidates of an exam group who sat a subject, read beside the
// subject's exam-day records: the group's candidates in key order (the
// index by group and pupil) and the subject's records of who sat in key
// order (the index by subject and pupil that carries "sat") from the group's
// first pupil code to its last, two ranges walked side by side instead of a
// lookup of a record per candidate. Other groups sharing the subject cost
// only their records that fall between the group's codes.
//
// Pupil codes are compared as SQLite compares them in those indexes (the
// NOCASE order of their UTF-8 bytes, db::CompareNoCase), so the walk pairs
// exactly the rows a join on the code pairs. A group with a code stored as
// something other than text, or a range found out of that order, stops the
// walk, and the caller reads the old way.
#include "platform/db/Connection.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace satcandidates {

// Steps `candidates`, rows of the candidates of `groupCode` whose column 0
// is the pupil code as its bytes (CAST(MaHocSinh AS BLOB)) and which come in
// the order of the pupil codes, beside the records of `subjectCode` whose
// candidate sat, from the group's first pupil code to its last, and calls
// `sat` with each row of a candidate who sat and its pupil code's bytes
// (valid until the call returns).
// False when the group has a code stored as something other than text or
// either range came out of order: the rows given to `sat` so far are then
// not the whole answer. Throws db::DbException.
bool WalkSat(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
             db::Statement& candidates, const std::function<void(const db::Statement& row, QByteArrayView pupil)>& sat);

} // namespace satcandidates
