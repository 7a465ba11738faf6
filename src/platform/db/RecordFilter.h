#pragma once
// Filter, find and sort expressions of the client recordset, evaluated on rows
// held in memory. Internal to the database layer (the tests use it directly).
//
// Filter grammar (names without regard to case, [bracketed] names allowed,
// keywords in any case):
//   expr       := term { OR term }
//   term       := factor { AND factor }
//   factor     := '(' expr ')' | comparison
//   comparison := field op value | field [NOT] LIKE text | field IS [NOT] NULL
//   op         := = | <> | < | > | <= | >=
//   value      := 'text' (quotes doubled inside) | number | #date# | NULL | TRUE | FALSE
// "field = Null" is true for Null, "field <> Null" for every other value; any
// other comparison with Null is false. Text compares without regard to case.
// LIKE takes '*' or '%' for any run of characters. #dates# are read as
// YYYY-MM-DD or month first (#5/31/2004#), as Access reads them, and compare
// with dates stored as text. TRUE is -1 and FALSE 0; a Boolean field equals
// TRUE when it is non-zero. Parentheses nest at most 100 deep.
//
// A value and a literal of different kinds compare as ADO compares a field
// with a literal converted to the field's kind; as a column may hold numbers
// and text side by side, the kind is the value's, row by row:
// - a number literal and text: as numbers when the text reads as one
//   (decimal with a point, blanks around it ignored: "07" = 7), otherwise as
//   text against the number written as CStr writes it ("abc" > 5, "1E+20");
// - a text literal and a number: as numbers when the literal reads as one
//   (Diem = '7.5'), otherwise as text against the number's text.
// No row raises an error: a filter that parses can be evaluated on any row.
// "nan" and "inf" are text, not numbers.
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace db::detail {

// Resolves a field name to its column index, -1 when unknown.
using FieldResolver = std::function<int(const QString&)>;

// The values of one row, read by column as the expression needs them.
class RowValues
{
public:
    virtual ~RowValues() = default;
    virtual QVariant value(int column) const = 0;
};

class RecordFilter
{
public:
    RecordFilter() = default;   // matches every row

    // Throws DbException: InvalidArgument for a malformed expression,
    // ItemNotFound for an unknown field. An empty expression matches all.
    static RecordFilter parse(const QString& expression, const FieldResolver& resolve);

    bool isEmpty() const { return !m_root; }
    bool matches(const RowValues& row) const;
    // `row` points at the row's values, indexed by column.
    bool matches(const QVariant* row) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

struct SortKey
{
    int column = 0;
    bool descending = false;
};

// "a, b DESC, [c] ASC"; empty gives no keys. Throws like RecordFilter::parse.
QList<SortKey> parseSort(const QString& sort, const FieldResolver& resolve);

// Order of two values for sorting: Null first, then numbers by value, then
// text without regard to case, then bytes.
int compareForSort(const QVariant& a, const QVariant& b);

} // namespace db::detail
