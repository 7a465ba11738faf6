#pragma once
// A client-side recordset in the manner the windows are written against:
// the rows of a query are read into memory, walked with a current position,
// filtered, sorted, searched and edited there, and written back either row by
// row (Optimistic: each update() writes its row) or in one batch
// (BatchOptimistic: updateBatch() writes every pending insert, update and
// delete in one transaction, and writes nothing when one of them fails).
//
// Rows are written back by the primary key of the query's base table (a
// single-table query), else by its rowid. Fields are found by name without
// regard to case. Values are QVariant, invalid for Null.
//
// As in ADO: moving off a row whose edit is in progress ends the edit (writes
// it, in optimistic mode); a deleted row stays current, without values, until
// the cursor moves; a query over several tables updates each table whose
// columns changed, by that table's key (which the query must select). The
// batch writes deletes first, then updates, then inserts, each in row order.
// An action statement (UPDATE, DELETE, ...) is refused by open() before it
// runs; a bare table name opens the whole table. Errors are DbException.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db {

enum class LockType { ReadOnly, Optimistic, BatchOptimistic };

// Values as the windows compare them.
enum class EditMode { None = 0, InProgress = 1, Add = 2, Delete = 4 };

class Recordset
{
public:
    Recordset();                      // closed
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs the query and reads its rows; positioned on the first row (or at
    // BOF/EOF when there is none). Throws DbException; stays closed then.
    void open(const Connection& connection, const QString& sql, const Params& params = {},
              LockType lock = LockType::Optimistic);
    bool isOpen() const;
    void close();                     // pending batch changes are dropped
    void requery();                   // runs the query again; position to the first row
    Connection connection() const;
    // The one base table that a query over several tables writes to (ADO's
    // "Unique Table"): its inserts, updates and deletes go there only.
    // Without it, updates go to each table whose columns changed, found by
    // that table's primary key, and deletes need a single base table.
    void setUniqueTable(const QString& table);
    QString uniqueTable() const;

    // Position. bof()/eof() follow ADO: both true on an empty (or fully
    // filtered) recordset.
    bool bof() const;
    bool eof() const;
    int recordCount() const;          // rows visible through the filter
    int absolutePosition() const;     // 1-based; -1 at BOF, -3 at EOF, -2 unknown
    static constexpr int PositionBOF = -1;
    static constexpr int PositionUnknown = -2;
    static constexpr int PositionEOF = -3;
    void setAbsolutePosition(int position);   // 1..recordCount()
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows);

    // Fields of the current row.
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;   // -1 when absent
    QVariant value(int index) const;
    QVariant value(const QString& name) const;   // throws ItemNotFound / NoCurrentRecord
    bool isNull(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);   // starts an edit
    void setValue(int index, const QVariant& value);

    // Editing.
    void addNew();                    // appends a new row and makes it current
    void update();                    // ends the edit; Optimistic writes the row now
    void cancelUpdate();              // drops the edit in progress (a new row disappears)
    void deleteCurrent();             // Optimistic deletes now; batch marks it deleted
    EditMode editMode() const;
    void updateBatch();               // BatchOptimistic: write everything pending, one transaction
    void cancelBatch();               // BatchOptimistic: drop everything pending
    bool hasPendingChanges() const;

    // Filter: "Mahocsinh = 'A01' AND (Mamon = 'TO' OR Mamon <> 'VA')",
    // "Diem > 5", "Ghichu = Null", "Ghichu <> Null"; names without regard to
    // case, text compared without regard to case, '*'/'%' wildcards with LIKE.
    // An empty text removes the filter. The position moves to the first row.
    void setFilter(const QString& expression);
    QString filter() const;

    // Find: one criterion ("Mahocsinh = 'A01'", "Diem >= 5", "Hoten LIKE 'Ng*'")
    // searched from the current row (skipping `skip` rows) forward or
    // backward; leaves the position on the match, or at EOF (BOF backward).
    bool find(const QString& criterion, int skip = 0, bool forward = true);

    // Sort: "Col1, Col2 DESC"; empty restores the query's order.
    void setSort(const QString& sort);
    QString sort() const;

    // A second recordset over the same rows, with its own position, filter
    // and sort; edits made through either are seen by both.
    Recordset clone() const;

private:
    struct Data;
    struct Cursor;

    void ensureOpen(const QString& operation) const;
    void sync() const;
    void rebuildView() const;
    int currentRow() const;
    int currentRowChecked(const QString& operation) const;
    bool leaveRow();
    void checkUpdatable(const QString& operation) const;

    std::shared_ptr<Data> m_data;
    std::unique_ptr<Cursor> m_cursor;
};

} // namespace db
