#pragma once
// Registers the Access-like SQL functions on an SQLite connection (see the
// list at the top of AccessFunctions.cpp). Internal to the database layer.
struct sqlite3;

namespace db::detail {

// Returns an SQLite result code (SQLITE_OK on success).
int registerAccessFunctions(sqlite3* handle);

} // namespace db::detail
