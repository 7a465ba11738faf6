// Coding the bags and papers of 20,000 and of 80,000 candidates (three
// groups) in nine subjects, beside the floor of the same reads, checks and
// writes on the SQLite C API.
//
// Code: for every group and subject, what the two windows do from choosing
// the subject to "Cập nhật": list the bags counted from attendance, make
// their codes and save them; list the bagged papers, make their automatic
// codes and save them (each save one transaction with its check for shared
// codes).
// Floor: the SQLite C API alone on the program's connection (so with its
// journal and sync settings), no Qt type in its loop: the same statements
// over the same indexes (the group's candidates in the order of their pupil
// codes beside the subject's records of who sat, two ranges read side by
// side, the group's bounds read first), the same checks (ranges in order,
// nothing written since the listing, no code shared by two bags or two
// papers of the subject, trimmed and case-blind), the same rows written with
// the same statements, and one transaction per group and subject for the
// bags and one for the papers. Checked once a size to write rows equal to
// the program's (an MD5 over them in key order) with as many commits.
//
// Read: the bag and paper listings alone, for every group and subject, with
// the candidates dealt to the groups in runs of pupil codes rather than in
// turn, so that each group's codes lie apart from the others' (3 and 12
// groups sharing each subject).
//
// The size as argument; the school is made once with pupils for the largest.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "anonymise/PaperBags.h"
#include "anonymise/PaperCodes.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    bool tried = false;
    bool opened = false;
    int candidates = 0; // of the exam made last; 0 while none is whole
    int runs = 0;       // groups dealt in runs of pupil codes; 0: three in turn
    QList<std::pair<QString, QString>> groupSubjects;
    int papers = 0;
    int floorChecked = 0; // the size at which the floor was found to write what the program writes
    int commits = 0;      // the commits of one run at that size
};

School& school()
{
    static School s;
    return s;
}

void emptyCodes()
{
    YearConnection.execute(u"DELETE FROM exmPhach"_s);
    YearConnection.execute(u"DELETE FROM exmTuibaithi"_s);
}

// Deals the exam's candidates to `runs` groups in runs of pupil codes, each
// group taking the nine subjects, or with 0 back to three groups in turn.
void dealGroups(int candidates, int runs)
{
    db::Transaction t(YearConnection);
    for (int g = 4; g <= runs; ++g) {
        const QString group = QString::number(g).rightJustified(2, u'0');
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES (?, ?, ?, 9)"_s,
                               {group, QString(u"Nhóm "_s + group), QString(QChar(char16_t(u'A' + g - 1)))});
        YearConnection.execute(
            u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient) "
            u"SELECT ?, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient FROM exmPhanNhomMon "
            u"WHERE MaNhom = '01'"_s,
            {group});
    }
    if (runs == 0)
        YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = printf('%02d', (SBDIndex - 1) % 3 + 1)"_s);
    else
        YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = printf('%02d', (SBDIndex - 1) * ? / ? + 1)"_s,
                               {runs, candidates});
    const QString kept = QString::number(std::max(runs, 3)).rightJustified(2, u'0');
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon WHERE MaNhom > ?"_s, {kept});
    YearConnection.execute(u"DELETE FROM exmDSnhom WHERE MaNhom > ?"_s, {kept});
    t.commit();
}

// The school opened once, the exam of `candidates` made in it (its codes
// and bags emptied) unless it is the one made last, its candidates dealt to
// the groups as `runs` says (dealGroups).
bool useExam(int candidates, int runs = 0)
{
    School& s = school();
    if (!s.tried) {
        s.tried = true;
        s.opened = benchsupport::OpenPrintingBenchSchool(s.dir, s.messages, benchsupport::LargeExam,
                                                         TESSARIN_SYSTEM_DB_PATH);
    }
    if (!s.opened)
        return false;
    if (s.candidates == candidates && s.runs == runs)
        return true;
    if (s.candidates != candidates) {
        s.candidates = 0;
        s.runs = 0;
        benchsupport::EmptyBenchExam(YearConnection);
        benchsupport::FillBenchExam(YearConnection, 3, candidates);
        s.papers = YearConnection.scalar(u"SELECT count(*) FROM exmPhach"_s).toInt();
        emptyCodes();
        if (s.papers != candidates * 9)
            return false;
    }
    s.candidates = 0;
    if (s.runs != runs)
        dealGroups(candidates, runs);
    s.runs = runs;
    s.groupSubjects.clear();
    db::Statement gs(YearConnection, u"SELECT MaNhom, MaMon FROM exmPhanNhomMon ORDER BY MaNhom, MaMon"_s);
    while (gs.step())
        s.groupSubjects.append({gs.value(0).toString(), gs.value(1).toString()});
    if (s.groupSubjects.size() != 9 * std::max(runs, 3))
        return false;
    s.candidates = candidates;
    return true;
}

// The floor: the SQLite C API alone, no Qt type in its loop.

// SQLite's NOCASE order of two texts given as their UTF-8 bytes (A-Z as
// a-z, a NUL of the first ending the comparison of the bytes, then the
// shorter first): <0, 0, >0.
int compareNoCase(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        const int x = a[i];
        const int fx = x >= 'A' && x <= 'Z' ? x + ('a' - 'A') : x;
        const int fy = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + ('a' - 'A') : b[i];
        if (fx != fy)
            return fx < fy ? -1 : 1;
        if (x == 0)
            break;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

int compareNoCase(const std::string& a, const unsigned char* b, int nb)
{
    return compareNoCase(reinterpret_cast<const unsigned char*>(a.data()), int(a.size()), b, nb);
}

const unsigned char* bytesOf(sqlite3_stmt* s, int column)
{
    const void* p = sqlite3_column_blob(s, column);
    return p ? static_cast<const unsigned char*>(p) : reinterpret_cast<const unsigned char*>("");
}

void bindText(sqlite3_stmt* s, int index, const std::string& text)
{
    sqlite3_bind_text(s, index, text.data(), int(text.size()), SQLITE_STATIC);
}

// The code as codes compare: trimmed of blanks, a to z in capitals.
std::string codeKey(const char* text, int n)
{
    int begin = 0;
    while (begin < n && text[begin] == ' ')
        ++begin;
    while (n > begin && text[n - 1] == ' ')
        --n;
    std::string key(text + begin, size_t(n - begin));
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    return key;
}

// True when no key but the empty one is given twice.
bool distinct(std::vector<std::string>& keys)
{
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i)
        if (!keys[i].empty() && keys[i] == keys[i - 1])
            return false;
    return true;
}

// Writes n zero-padded to `width` digits into `out` (32 bytes) and returns
// its length.
int padded(char* out, long long n, int width)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const int length = int(end - digits);
    const int zeros = width > length ? std::min(width - length, 31 - length) : 0;
    std::memset(out, '0', size_t(zeros));
    std::memcpy(out + zeros, digits, size_t(length));
    out[zeros + length] = 0;
    return zeros + length;
}

int digitsOf(long long n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

struct FloorStatements
{
    sqlite3* db = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    sqlite3_stmt* symbol = nullptr;
    sqlite3_stmt* storedBags = nullptr;
    sqlite3_stmt* bagRooms = nullptr;
    sqlite3_stmt* span = nullptr;
    sqlite3_stmt* records = nullptr;
    sqlite3_stmt* otherBags = nullptr;
    sqlite3_stmt* addBag = nullptr;
    sqlite3_stmt* candidates = nullptr;
    sqlite3_stmt* addPaper = nullptr;
    bool ok = true;

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            ok = false;
        return s;
    }

    explicit FloorStatements(sqlite3* handle)
        : db(handle)
    {
        dataVersion = prepare("PRAGMA data_version");
        symbol = prepare("SELECT GP FROM exmDSnhom WHERE MaNhom = ?");
        storedBags = prepare("SELECT PhongThi, Tuibaithi, SLbaithi FROM exmTuibaithi "
                             "WHERE MaNhom = ? AND MaMon = ? ORDER BY PhongThi");
        bagRooms = prepare("SELECT CAST(MaHocSinh AS BLOB), PhongThi FROM exmDangKyThi WHERE MaNhom = ? "
                           "AND +PhongThi IS NOT NULL AND +PhongThi <> 0 ORDER BY MaHocSinh");
        span = prepare("SELECT (SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?1 ORDER BY MaHocSinh LIMIT 1), "
                       "(SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?1 ORDER BY MaHocSinh DESC LIMIT 1)");
        records = prepare("SELECT CAST(MaHocSinh AS BLOB) FROM exmChitietThi WHERE MaMon = ?1 "
                          "AND MaHocSinh >= ?2 AND MaHocSinh <= ?3 AND DaThi <> 0 ORDER BY MaHocSinh");
        otherBags = prepare("SELECT Tuibaithi FROM exmTuibaithi WHERE MaMon = ? AND MaNhom <> ? "
                            "AND Tuibaithi IS NOT NULL");
        addBag = prepare("INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                         "VALUES (?, ?, ?, ?, ?)");
        candidates = prepare("SELECT CAST(k.MaHocSinh AS BLOB), k.SBD, p.Phach, k.PhongThi IN (SELECT t.PhongThi "
                             "FROM exmTuibaithi t WHERE t.MaNhom = ?2 AND t.MaMon = ?1), k.PhongThi, k.SttPhongThi "
                             "FROM exmDangKyThi k LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh "
                             "AND p.MaMon = ?1 WHERE k.MaNhom = ?2 ORDER BY k.MaHocSinh");
        addPaper = prepare("INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?) "
                           "ON CONFLICT (MaHocSinh, MaMon) DO UPDATE SET Phach = excluded.Phach");
    }

    ~FloorStatements()
    {
        for (sqlite3_stmt* s :
             {dataVersion, symbol, storedBags, bagRooms, span, records, otherBags, addBag, candidates, addPaper})
            sqlite3_finalize(s);
    }

    FloorStatements(const FloorStatements&) = delete;
    FloorStatements& operator=(const FloorStatements&) = delete;

    // The data version and this connection's changes, as db::changeStamp.
    std::pair<sqlite3_int64, sqlite3_int64> stamp()
    {
        sqlite3_int64 version = -1;
        if (sqlite3_step(dataVersion) == SQLITE_ROW)
            version = sqlite3_column_int64(dataVersion, 0);
        sqlite3_reset(dataVersion);
        return {version, sqlite3_total_changes64(db)};
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Steps `candidates` (the pupil code's bytes first, in the codes' order)
// beside the subject's records of who sat from the group's first pupil code
// to its last, and calls `take` with each candidate who sat; false when the
// group's codes are not all texts or either range comes out of order.
template<typename Take>
bool walkSat(FloorStatements& f, const std::string& group, const std::string& subject, sqlite3_stmt* candidates,
             Take take)
{
    if (sqlite3_step(candidates) != SQLITE_ROW)
        return sqlite3_reset(candidates) == SQLITE_OK;
    bindText(f.span, 1, group);
    if (sqlite3_step(f.span) != SQLITE_ROW || sqlite3_column_type(f.span, 0) != SQLITE_TEXT
        || sqlite3_column_type(f.span, 1) != SQLITE_TEXT) {
        sqlite3_reset(f.span);
        sqlite3_reset(candidates);
        return false;
    }
    bindText(f.records, 1, subject);
    sqlite3_bind_value(f.records, 2, sqlite3_column_value(f.span, 0));
    sqlite3_bind_value(f.records, 3, sqlite3_column_value(f.span, 1));
    sqlite3_reset(f.span);
    static thread_local std::string record, previous;
    bool haveRecord = sqlite3_step(f.records) == SQLITE_ROW;
    if (haveRecord)
        record.assign(reinterpret_cast<const char*>(bytesOf(f.records, 0)), size_t(sqlite3_column_bytes(f.records, 0)));
    bool ok = true;
    bool first = true;
    do {
        const unsigned char* pupil = bytesOf(candidates, 0);
        const int n = sqlite3_column_bytes(candidates, 0);
        if (!first && compareNoCase(previous, pupil, n) >= 0) {
            ok = false;
            break;
        }
        first = false;
        int order = -1;
        while (haveRecord && (order = compareNoCase(record, pupil, n)) < 0) {
            haveRecord = sqlite3_step(f.records) == SQLITE_ROW;
            if (haveRecord) {
                const unsigned char* next = bytesOf(f.records, 0);
                const int m = sqlite3_column_bytes(f.records, 0);
                if (compareNoCase(record, next, m) >= 0) {
                    ok = false;
                    break;
                }
                record.assign(reinterpret_cast<const char*>(next), size_t(m));
            }
        }
        if (!ok)
            break;
        if (haveRecord && order == 0)
            take(pupil, n);
        previous.assign(reinterpret_cast<const char*>(pupil), size_t(n));
    } while (sqlite3_step(candidates) == SQLITE_ROW);
    sqlite3_reset(f.records);
    sqlite3_reset(candidates);
    return ok;
}

// A candidate of the group who sat, as the floor keeps him: his texts in
// one buffer (a length of -1 for Null).
struct FloorSitter
{
    int pupilAt, pupilLength;
    int numberAt, numberLength;
    int codeAt, codeLength;
    long long room, seat;
    bool roomNull, seatNull, bagged;
};

// The bags, then the papers, of one group and subject, each in one
// transaction, as the windows save them. False on any failure or refusal.
bool floorGroupSubject(FloorStatements& f, const std::string& group, const std::string& subject)
{
    // Bags: none stored, so counted from attendance by room.
    auto listedAt = f.stamp();
    bindText(f.storedBags, 1, group);
    bindText(f.storedBags, 2, subject);
    const bool stored = sqlite3_step(f.storedBags) == SQLITE_ROW;
    sqlite3_reset(f.storedBags);
    if (stored)
        return false;
    std::vector<std::pair<long long, long long>> rooms; // ascending room
    size_t last = 0;
    bool roomsOk = true;
    bindText(f.bagRooms, 1, group);
    const auto countRoom = [&](const unsigned char*, int) {
        if (sqlite3_column_type(f.bagRooms, 1) != SQLITE_INTEGER) {
            roomsOk = false;
            return;
        }
        const long long room = sqlite3_column_int64(f.bagRooms, 1);
        if (last >= rooms.size() || rooms[last].first != room) {
            const auto at = std::lower_bound(rooms.begin(), rooms.end(), std::make_pair(room, 0LL),
                                             [](const auto& a, const auto& b) { return a.first < b.first; });
            last = size_t(at - rooms.begin());
            if (at == rooms.end() || at->first != room)
                rooms.insert(at, {room, 0});
        }
        ++rooms[last].second;
    };
    if (!walkSat(f, group, subject, f.bagRooms, countRoom) || !roomsOk || rooms.empty())
        return false;
    bindText(f.symbol, 1, group);
    if (sqlite3_step(f.symbol) != SQLITE_ROW) {
        sqlite3_reset(f.symbol);
        return false;
    }
    std::string prefix; // the symbol and subject, trimmed
    {
        const char* gp = reinterpret_cast<const char*>(sqlite3_column_text(f.symbol, 0));
        std::string symbol(gp ? gp : "", size_t(sqlite3_column_bytes(f.symbol, 0)));
        sqlite3_reset(f.symbol);
        const auto trimmed = [](const std::string& s) {
            const size_t b = s.find_first_not_of(' ');
            return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
        };
        prefix = trimmed(symbol) + trimmed(subject);
    }
    const int width = digitsOf(static_cast<long long>(rooms.size()));
    std::vector<std::string> codes(rooms.size());
    char number[32];
    for (size_t i = 0; i < rooms.size(); ++i) {
        codes[i] = prefix + std::string(number, size_t(padded(number, static_cast<long long>(i + 1), width)));
    }
    if (!f.exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = f.stamp() == listedAt;
    std::vector<std::string> keys;
    bindText(f.otherBags, 1, subject);
    bindText(f.otherBags, 2, group);
    while (ok && sqlite3_step(f.otherBags) == SQLITE_ROW)
        keys.push_back(
            codeKey(reinterpret_cast<const char*>(bytesOf(f.otherBags, 0)), sqlite3_column_bytes(f.otherBags, 0)));
    sqlite3_reset(f.otherBags);
    for (const std::string& code : codes)
        keys.push_back(codeKey(code.data(), int(code.size())));
    ok = ok && distinct(keys);
    bindText(f.addBag, 1, group);
    bindText(f.addBag, 2, subject);
    for (size_t i = 0; ok && i < rooms.size(); ++i) {
        sqlite3_bind_int64(f.addBag, 3, rooms[i].first);
        bindText(f.addBag, 4, codes[i]);
        sqlite3_bind_int64(f.addBag, 5, rooms[i].second);
        ok = sqlite3_step(f.addBag) == SQLITE_DONE;
        sqlite3_reset(f.addBag);
    }
    if (!ok || !f.exec("COMMIT")) {
        f.exec("ROLLBACK");
        return false;
    }

    // Papers: the group's candidates who sat, listed once with their stored
    // codes, sorted by room and seat (then candidate number, then pupil
    // code) and numbered; written under the lock while nothing has changed.
    listedAt = f.stamp();
    static thread_local std::string texts;
    static thread_local std::vector<FloorSitter> sitters;
    texts.clear();
    sitters.clear();
    bool typesOk = true;
    sqlite3_bind_text(f.candidates, 1, subject.data(), int(subject.size()), SQLITE_STATIC);
    sqlite3_bind_text(f.candidates, 2, group.data(), int(group.size()), SQLITE_STATIC);
    const auto keepSitter = [&](const unsigned char* pupil, int n) {
        sqlite3_stmt* c = f.candidates;
        FloorSitter s{};
        s.pupilAt = int(texts.size());
        s.pupilLength = n;
        texts.append(reinterpret_cast<const char*>(pupil), size_t(n));
        const auto text = [&](int column, int& at, int& length) {
            const int type = sqlite3_column_type(c, column);
            at = int(texts.size());
            length = -1;
            if (type == SQLITE_TEXT) {
                length = sqlite3_column_bytes(c, column);
                texts.append(reinterpret_cast<const char*>(sqlite3_column_text(c, column)), size_t(length));
            } else if (type != SQLITE_NULL) {
                typesOk = false;
            }
        };
        const auto integer = [&](int column, long long& value, bool& null) {
            const int type = sqlite3_column_type(c, column);
            null = type == SQLITE_NULL;
            value = null ? 0 : sqlite3_column_int64(c, column);
            if (!null && type != SQLITE_INTEGER)
                typesOk = false;
        };
        text(1, s.numberAt, s.numberLength);
        text(2, s.codeAt, s.codeLength);
        s.bagged = sqlite3_column_int(c, 3) == 1;
        integer(4, s.room, s.roomNull);
        integer(5, s.seat, s.seatNull);
        sitters.push_back(s);
    };
    if (!walkSat(f, group, subject, f.candidates, keepSitter) || !typesOk)
        return false;
    const auto* base = reinterpret_cast<const unsigned char*>(texts.data());
    static thread_local std::vector<int> bySeat;
    bySeat.clear();
    for (int i = 0; i < int(sitters.size()); ++i)
        if (sitters[size_t(i)].bagged)
            bySeat.push_back(i);
    std::sort(bySeat.begin(), bySeat.end(), [&](int i, int j) {
        const FloorSitter& a = sitters[size_t(i)];
        const FloorSitter& b = sitters[size_t(j)];
        if (a.roomNull != b.roomNull)
            return a.roomNull;
        if (a.room != b.room)
            return a.room < b.room;
        if (a.seatNull != b.seatNull)
            return a.seatNull;
        if (a.seat != b.seat)
            return a.seat < b.seat;
        if ((a.numberLength < 0) != (b.numberLength < 0))
            return a.numberLength < 0;
        if (a.numberLength >= 0)
            if (const int r = compareNoCase(base + a.numberAt, a.numberLength, base + b.numberAt, b.numberLength))
                return r < 0;
        return compareNoCase(base + a.pupilAt, a.pupilLength, base + b.pupilAt, b.pupilLength) < 0;
    });
    // Each bagged sitter's running number, in the order of the pupil codes.
    static thread_local std::vector<int> position;
    position.assign(sitters.size(), 0);
    for (size_t k = 0; k < bySeat.size(); ++k)
        position[size_t(bySeat[k])] = int(k) + 1;
    const int paperWidth = digitsOf(static_cast<long long>(bySeat.size()));
    if (!f.exec("BEGIN IMMEDIATE"))
        return false;
    ok = f.stamp() == listedAt;
    keys.clear();
    for (size_t i = 0; i < sitters.size(); ++i) {
        if (!sitters[i].bagged) {
            if (sitters[i].codeLength >= 0)
                keys.push_back(codeKey(texts.data() + sitters[i].codeAt, sitters[i].codeLength));
        } else {
            keys.push_back(codeKey(number, padded(number, position[i], paperWidth)));
        }
    }
    ok = ok && distinct(keys);
    bindText(f.addPaper, 2, subject);
    for (size_t i = 0; ok && i < sitters.size(); ++i) {
        if (!sitters[i].bagged)
            continue;
        const int length = padded(number, position[i], paperWidth);
        sqlite3_bind_text(f.addPaper, 1, texts.data() + sitters[i].pupilAt, sitters[i].pupilLength, SQLITE_STATIC);
        sqlite3_bind_text(f.addPaper, 3, number, length, SQLITE_STATIC);
        ok = sqlite3_step(f.addPaper) == SQLITE_DONE;
        sqlite3_reset(f.addPaper);
    }
    if (!ok || !f.exec("COMMIT")) {
        f.exec("ROLLBACK");
        return false;
    }
    return true;
}

// Every group and subject through the floor.
bool runFloor(const std::vector<std::pair<std::string, std::string>>& groupSubjects)
{
    FloorStatements f(YearConnection.handle());
    if (!f.ok)
        return false;
    for (const auto& [group, subject] : groupSubjects)
        if (!floorGroupSubject(f, group, subject))
            return false;
    return true;
}

// What the two windows do for every group and subject, from choosing the
// subject to "Cập nhật": the bags listed, coded and saved, then the bagged
// papers listed, coded and saved. False when a save is refused.
bool runProgram()
{
    for (const auto& [group, subject] : std::as_const(school().groupSubjects)) {
        paperbags::Listing bags = paperbags::ListBags(YearConnection, group, subject);
        const QString symbol = *paperbags::GroupSymbol(YearConnection, group);
        const QStringList bagCodes
            = *paperbags::BagCodes(symbol, subject, int(bags.bags.size()), {.fixedWidth = true, .typedLength = {}});
        for (qsizetype i = 0; i < bags.bags.size(); ++i)
            bags.bags[i].code = bagCodes.at(i);
        if (!paperbags::SaveBags(YearConnection, group, subject, bags.bags, bags.isNew, bags.readAt).isEmpty())
            return false;

        const papercodes::SubjectPapers papers = papercodes::ListSubjectPapers(YearConnection, group, subject);
        QStringList pupils;
        pupils.reserve(papers.papers.size());
        for (const papercodes::Paper& p : papers.papers)
            pupils.append(p.pupilCode);
        if (!papercodes::SaveCodes(YearConnection, group, subject, pupils,
                                   papercodes::AutomaticCodes(int(papers.papers.size())), &papers)
                 .isEmpty())
            return false;
    }
    return true;
}

// The rows written, in key order with their storage classes, as an MD5.
QByteArray writtenDigest()
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (const QString& sql :
         {u"SELECT quote(MaNhom), quote(MaMon), quote(PhongThi), quote(Tuibaithi), quote(SLbaithi) "
          u"FROM exmTuibaithi ORDER BY MaNhom, MaMon, PhongThi"_s,
          u"SELECT quote(MaHocSinh), quote(MaMon), quote(Phach) FROM exmPhach ORDER BY MaHocSinh, MaMon"_s}) {
        db::Statement read(YearConnection, sql);
        while (read.step()) {
            for (int c = 0; c < read.columnCount(); ++c)
                md5.addData(QByteArray(read.value(c).toString().toUtf8() + '|'));
            md5.addData("\n");
        }
        md5.addData("--\n");
    }
    return md5.result().toHex();
}

int countCommit(void* count)
{
    ++*static_cast<int*>(count);
    return 0;
}

// Runs `run` on emptied codes, counting its commits.
template<typename Run>
std::pair<QByteArray, int> writtenBy(Run run)
{
    emptyCodes();
    int commits = 0;
    sqlite3_commit_hook(YearConnection.handle(), countCommit, &commits);
    const bool done = run();
    sqlite3_commit_hook(YearConnection.handle(), nullptr, nullptr);
    return {done ? writtenDigest() : QByteArray(), commits};
}

// For every group and subject, in two transactions as the windows save: the
// bags counted from attendance by room, their codes made, checked against
// each other and the subject's other bags and inserted; the papers of those
// who sat in a bagged room sorted by room and seat, their automatic codes
// checked against each other and the codes the group's other papers of the
// subject hold (trimmed and case-blind) and inserted. Checked once a size
// to write the rows the program writes, with as many commits.
void Floor(benchmark::State& state)
{
    const int size = int(state.range(0));
    if (!useExam(size)) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    School& s = school();
    std::vector<std::pair<std::string, std::string>> groupSubjects;
    for (const auto& [group, subject] : std::as_const(s.groupSubjects))
        groupSubjects.emplace_back(group.toStdString(), subject.toStdString());
    if (s.floorChecked != size) {
        const auto program = writtenBy(runProgram);
        const auto floor = writtenBy([&] { return runFloor(groupSubjects); });
        if (program.first.isEmpty() || floor.first != program.first || floor.second != program.second) {
            std::fprintf(stderr, "program %s, %d commits; floor %s, %d commits\n", program.first.constData(),
                         program.second, floor.first.constData(), floor.second);
            state.SkipWithError("the floor does not write what the program writes");
            return;
        }
        s.floorChecked = size;
        s.commits = floor.second;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyCodes();
        state.ResumeTiming();
        if (!runFloor(groupSubjects))
            state.SkipWithError("the floor's run failed");
    }
    state.counters["papers"] = double(s.papers);
    state.counters["commits"] = double(s.commits);
}

// For every group and subject, the bags counted from attendance (none is
// stored) and the papers listed, nothing saved.
void Read(benchmark::State& state)
{
    if (!useExam(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        qint64 counted = 0;
        for (const auto& [group, subject] : std::as_const(school().groupSubjects)) {
            for (const paperbags::Bag& bag : paperbags::ListBags(YearConnection, group, subject).bags)
                counted += bag.papers;
            benchmark::DoNotOptimize(papercodes::ListSubjectPapers(YearConnection, group, subject));
        }
        if (counted != school().papers)
            state.SkipWithError("the bags do not hold every paper");
    }
    state.counters["papers"] = double(school().papers);
}

void Code(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyCodes();
        state.ResumeTiming();
        if (!runProgram())
            state.SkipWithError("bag or paper codes refused");
    }
    state.counters["papers"] = double(school().papers);
}

} // namespace

int main(int argc, char** argv)
{
    // Size by size, the floor beside the program, so that each exam is made once.
    for (const int candidates : {benchsupport::MediumExam, benchsupport::LargeExam}) {
        benchmark::RegisterBenchmark("Floor", Floor)
            ->ArgName("candidates")
            ->Arg(candidates)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Code", Code)
            ->ArgName("candidates")
            ->Arg(candidates)
            ->Unit(benchmark::kMillisecond);
    }
    // Dealt in runs last, so that the exams above are made once.
    benchmark::RegisterBenchmark("Read", Read)
        ->ArgNames({"candidates", "groups"})
        ->Args({benchsupport::MediumExam, 3})
        ->Args({benchsupport::MediumExam, 12})
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    return 0;
}
