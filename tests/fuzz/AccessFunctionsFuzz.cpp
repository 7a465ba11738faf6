// The Access SQL functions on an in-memory database, called two ways: one
// of them with arguments of every kind (chosen by the input), and any
// expression the input spells ("SELECT <input>"). Each statement may run a
// bounded number of steps, make texts of at most 1 MB and read nothing but
// its own expression.
#include "platform/db/AccessFunctions.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Function
{
    std::string name;
    int argc = 0;
};

// Texts the functions read as numbers, dates, intervals and patterns.
const char* const Interesting[] = {
    "2004-05-01", "2004-05-01 13:45:10", "31/12/9999", "1/1/100", "13:45", "12:00:59.9999 PM", "0001-01-01",
    "38000", "-657434", "2958465.99999999", "1e999", "-1e308", "nan", "inf", "&HFFFFFFFF", "&O777", "&H",
    " 1 2 3", "2.5e1x", "True", "False", "yyyy", "q", "m", "d", "y", "w", "ww", "h", "n", "s", "0.00",
    "#,##0.00", "0%", "0.0;(0.0);\"zero\"", "dd/mm/yyyy hh:nn:ss AM/PM", "ttttt", "c", "General Date",
    "Short Date", "Scientific", "Yes/No", "%", "_", "\\", "Nguyễn Văn Đức", "",
};

std::vector<Function>& functions()
{
    static std::vector<Function> list;
    return list;
}

sqlite3* openDatabase()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
        __builtin_trap();
    if (db::detail::registerAccessFunctions(db) != SQLITE_OK)
        __builtin_trap();
    // The functions registered by the program are the ones not built in.
    if (functions().empty()) {
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, narg FROM pragma_function_list WHERE builtin = 0 ORDER BY 1, 2", -1,
                           &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW) {
            functions().push_back(Function{reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                                           sqlite3_column_int(list, 1)});
        }
        sqlite3_finalize(list);
        if (functions().empty())
            __builtin_trap();
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 16);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // An expression reads and calls; it neither writes nor attaches.
    sqlite3_set_authorizer(
        db,
        [](void*, int action, const char*, const char*, const char*, const char*) {
            switch (action) {
            case SQLITE_SELECT:
            case SQLITE_READ:
            case SQLITE_FUNCTION:
            case SQLITE_RECURSIVE:
                return SQLITE_OK;
            default:
                return SQLITE_DENY;
            }
        },
        nullptr);
    return db;
}

sqlite3* database()
{
    static sqlite3* db = openDatabase();
    return db;
}

// Steps a statement to its end, or until the progress handler stops it.
void run(sqlite3* db, sqlite3_stmt* statement)
{
    int budget = 200;   // progress callbacks of 1,000 steps each
    sqlite3_progress_handler(db, 1000, [](void* left) { return --*static_cast<int*>(left) < 0 ? 1 : 0; },
                             &budget);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            sqlite3_column_text(statement, i);
            sqlite3_column_bytes(statement, i);
        }
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_finalize(statement);
}

void bindArgument(sqlite3_stmt* statement, int index, FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0:
        sqlite3_bind_null(statement, index);
        break;
    case 1:
        sqlite3_bind_int64(statement, index, input.ConsumeIntegralInRange<int64_t>(-100000, 100000));
        break;
    case 2:
        sqlite3_bind_int64(statement, index, input.ConsumeIntegral<int64_t>());
        break;
    case 3: {
        // any bit pattern: infinities, NaN (which SQLite binds as Null), denormals
        const uint64_t bits = input.ConsumeIntegral<uint64_t>();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        sqlite3_bind_double(statement, index, d);
        break;
    }
    case 4:
        sqlite3_bind_double(statement, index, input.ConsumeFloatingPointInRange<double>(-3e6, 3e6));
        break;
    case 5: {
        const char* text = input.PickValueInArray(Interesting);
        sqlite3_bind_text(statement, index, text, -1, SQLITE_STATIC);
        break;
    }
    default: {
        const std::string text = input.ConsumeRandomLengthString(64);
        sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sqlite3* db = database();
    FuzzedDataProvider input(data, size);
    sqlite3_stmt* statement = nullptr;
    if (input.ConsumeBool()) {
        const Function& f = functions()[input.ConsumeIntegralInRange<size_t>(0, functions().size() - 1)];
        const int argc = f.argc >= 0 ? f.argc : input.ConsumeIntegralInRange(0, 4);
        std::string sql = "SELECT \"" + f.name + "\"(";
        for (int i = 0; i < argc; ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            __builtin_trap();   // every registered function can be called
        for (int i = 1; i <= argc; ++i)
            bindArgument(statement, i, input);
    } else {
        const std::string sql = "SELECT " + input.ConsumeRemainingBytesAsString();
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK || !statement)
            return 0;
    }
    run(db, statement);
    return 0;
}
