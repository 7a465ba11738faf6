#pragma once
// The text of resources/school/schema.sql, compiled into the library.

namespace sampleschool {

extern const char* const kSchoolDatabasesSql;   // UTF-8

} // namespace sampleschool
