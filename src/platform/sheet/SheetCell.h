#pragma once

#include <QDate>
#include <QSharedDataPointer>
#include <QString>
#include <QTime>

#include <functional>

namespace sheet {

// One cell of a worksheet as read from the file. Numbers, dates and times
// are numbers in the sheet; their display text is the one the import copies.
struct SheetCell
{
    enum class Type { Empty, Text, Integer, Number, Date, DateTime, Time };

    Type type = Type::Empty;
    QString text;        // Text: the cell's text, Unicode in NFC
    qint64 integer = 0;  // Integer
    double number = 0.0; // Number
    QDate date;          // Date and DateTime
    QTime time;          // DateTime and Time

    bool isEmpty() const { return type == Type::Empty; }
    // True for the cells the sheet holds as numbers: integers, numbers, dates and times.
    bool isNumeric() const;
    // The cell as a sheet shows it: dates dd/MM/yyyy, date-times dd/MM/yyyy HH:mm:ss,
    // times HH:mm:ss, numbers in their shortest exact form with a point.
    QString displayText() const;
    // The value without formatting: text as it is, numbers as displayText(),
    // dates as yyyy-MM-dd (with " HH:mm:ss" for a date-time).
    QString plainText() const;

    static SheetCell fromText(const QString& text);
    static SheetCell fromInteger(qint64 value);
    static SheetCell fromNumber(double value);
    static SheetCell fromDate(QDate date);
    static SheetCell fromDateTime(QDate date, QTime time);
    static SheetCell fromTime(QTime time);

    friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

namespace detail {
struct SheetData;
class SheetBuilder;
} // namespace detail

// The cells of one worksheet. Rows and columns count from 0; only cells that
// hold something are stored, the others are empty. The cells lie packed, 16
// bytes each, sorted by row and column, their texts end to end in one buffer
// (those of the workbook's shared strings in the workbook's); copies of a
// sheet share them until one is changed.
class Sheet
{
public:
    Sheet();
    Sheet(QString name, int rows, int columns);
    Sheet(const Sheet& other);
    Sheet(Sheet&& other) noexcept;
    Sheet& operator=(const Sheet& other);
    Sheet& operator=(Sheet&& other) noexcept;
    ~Sheet();

    const QString& name() const { return name_; }
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    void setSize(int rows, int columns)
    {
        rows_ = rows;
        columns_ = columns;
    }
    // A sheet the workbook keeps out of sight.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // True when some cell is not empty.
    bool hasData() const;
    SheetCell cell(int row, int column) const;
    // Calls visit(row, column) for each cell that is not empty, by row and then column.
    void forEachCell(const std::function<void(int row, int column)>& visit) const;
    // A cell at a negative row or column, or beyond column 65,535, is not kept.
    void setCell(int row, int column, SheetCell cell);

private:
    friend class detail::SheetBuilder;
    QString name_;
    int rows_ = 0;
    int columns_ = 0;
    bool hidden_ = false;
    QSharedDataPointer<detail::SheetData> d_;
};

} // namespace sheet

Q_DECLARE_TYPEINFO(sheet::Sheet, Q_RELOCATABLE_TYPE);
