#pragma once
// Registers the Access-like SQL functions on an SQLite connection (see the
// list at the top of AccessFunctions.cpp). Internal to the database layer.
#include <span>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace db::detail {

// Returns an SQLite result code (SQLITE_OK on success).
int registerAccessFunctions(sqlite3* handle);

// A scalar SQL function as the registration holds it.
struct ScalarFunction
{
    const char* name;
    int argc;
    void (*fn)(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    // How many leading arguments give a Null result when one of them is Null,
    // before `fn` is called; the others `fn` judges itself.
    int nullIn;
};

// Registers each function with the given flags (SQLITE_UTF8 and others),
// every one called through the same glue: the Nulls it does not judge itself
// become a Null result, and an exception it lets out ends at SQLite's door as
// the statement's error (std::bad_alloc as SQLite's out of memory, any other
// with its message), never unwinding through SQLite. The entries must outlive
// the connection. Returns an SQLite result code.
int registerScalarFunctions(sqlite3* handle, std::span<const ScalarFunction> functions, int flags);

} // namespace db::detail
