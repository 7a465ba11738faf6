#pragma once
// The writes of the floors: one prepared statement run once for each row.
#include "platform/db/Connection.h"

namespace benchsupport {

// Runs `statement` once for each of `items`, bound to the values that
// `values` makes of the item, and leaves it ready to run again.
template<class Items, class Values>
void ExecuteEach(db::Statement& statement, const Items& items, Values values)
{
    for (const auto& item : items) {
        statement.bindAll(values(item));
        statement.execute();
        statement.reset();
    }
}

} // namespace benchsupport
