#include "anonymise/SatCandidates.h"

#include "platform/db/Connection.h"
#include "platform/db/ValueOrder.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace satcandidates {

bool WalkSat(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
             db::Statement& candidates, const std::function<void(const db::Statement& row, QByteArrayView pupil)>& sat)
{
    if (!candidates.step())
        return true;
    // The group's first and last pupil codes in the index's order, read while
    // the candidates' reading is under way, so from the same state of the
    // file. Only a group whose codes are all texts is walked: codes stored as
    // bytes sort after every text, so a text last code says there are none.
    QVariant first;
    QVariant last;
    {
        db::Statement span(connection,
                           u"SELECT (SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?1 ORDER BY MaHocSinh LIMIT 1), "
                           u"(SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?1 ORDER BY MaHocSinh DESC LIMIT 1)"_s);
        span.bind(1, groupCode);
        if (!span.step())
            return false;
        first = span.value(0);
        last = span.value(1);
    }
    if (first.typeId() != QMetaType::QString || last.typeId() != QMetaType::QString)
        return false;
    // The subject's records of who sat within that span, in the order of the
    // pupil codes, read from the index alone: the bounds compare by the
    // column's collation, the index's, so the reading starts at the first
    // code and ends at the last, whatever other groups share the subject.
    db::Statement records(connection,
                          u"SELECT CAST(MaHocSinh AS BLOB) FROM exmChitietThi WHERE MaMon = ?1 "
                          u"AND MaHocSinh >= ?2 AND MaHocSinh <= ?3 AND DaThi <> 0 ORDER BY MaHocSinh"_s);
    records.bindAll({subjectCode, first, last});
    // The record at hand and the candidate before are kept in buffers of
    // their own: a column's bytes last only until its statement steps.
    QByteArray record;
    QByteArray previous;
    const auto keep = [](QByteArray& buffer, QByteArrayView bytes) {
        buffer.resize(bytes.size());
        if (!bytes.isEmpty())
            std::memcpy(buffer.data(), bytes.data(), size_t(bytes.size()));
    };
    bool haveRecord = records.step();
    if (haveRecord)
        keep(record, records.bytes(0));
    bool firstCandidate = true;
    do {
        const QByteArrayView pupil = candidates.bytes(0);
        if (!firstCandidate && db::CompareNoCase(previous, pupil) >= 0)
            return false;
        firstCandidate = false;
        int order = -1;
        while (haveRecord && (order = db::CompareNoCase(record, pupil)) < 0) {
            haveRecord = records.step();
            if (haveRecord) {
                const QByteArrayView next = records.bytes(0);
                if (db::CompareNoCase(record, next) >= 0)
                    return false;
                keep(record, next);
            }
        }
        if (haveRecord && order == 0)
            sat(candidates, pupil);
        keep(previous, pupil);
    } while (candidates.step());
    return true;
}

} // namespace satcandidates
