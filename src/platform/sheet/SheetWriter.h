#pragma once

#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace sheet {

// A font of the written workbook: a face, a size in whole points and bold.
struct SheetFont
{
    QString name = QStringLiteral("Arial");
    int points = 10;
    bool bold = false;

    friend bool operator==(const SheetFont&, const SheetFont&) = default;
};

// Why a workbook could not be saved. Whatever the kind, a file that was at the
// path before keeps its old contents.
struct SheetWriteError
{
    enum class Kind {
        None,
        TooLarge,      // a cell beyond row 65,536 or column 256, which the file cannot hold
        CannotCreate,  // no new file could be made in the folder (missing, read-only, no permission)
        CannotWrite,   // the new file could not be written out whole (a full disk, no memory)
        CannotReplace, // the new file could not take the place of the old one (a folder of that name, a read-only file)
    };
    SheetWriteError() = default;
    SheetWriteError(Kind kind, const QString& detail, const files::FileError& file = {})
        : kind(kind), detail(detail), file(file)
    {
    }

    Kind kind = Kind::None;
    QString detail; // what went wrong, for the log; not shown
    files::FileError file; // for the file kinds, what the writing said: the reason shown

    // The marked-up message for the user ("" for None). A new file that took
    // the old one's place but whose folder could not be flushed (file.placed)
    // is saved: its one message says so.
    QString message() const;
};

// How the writer's temporary files are named and known: a save's file begins with its
// own mark until it is whole.
extern const files::TemporaryKind SheetTemporaryKind;

namespace detail {

// One setting of a cell, in the order they were made: at `position` (row << 16 | column)
// a text (its number among the distinct texts set, kEmptyText for an empty one) or a font
// (kFirstFontValue - its number).
struct CellSetting
{
    quint32 position;
    qint32 value;
};
constexpr qint32 kEmptyText = -1;
constexpr qint32 kFirstFontValue = -2;

// A distinct text set: where its characters start among those of all of them, how many
// there are, the option byte the string table gives it (bit 0: two bytes a character) and
// its hash.
struct SetText
{
    quint32 start;
    quint16 count;
    quint8 options;
    quint32 hash;
};

// Values of a type without constructors, held end to end in one block of memory that grows
// by reallocation (no value is made or copied one at a time); a copy copies the block.
template <typename T>
class Block
{
public:
    Block() = default;
    Block(const Block& other) { *this = other; }
    Block(Block&& other) noexcept { swap(other); }
    Block& operator=(const Block& other);
    Block& operator=(Block&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Block() { std::free(data_); }

    T* data() const { return data_; }
    size_t size() const { return size_; }
    T& operator[](size_t i) const { return data_[i]; }
    // `n` more values, left unset, at the returned address; the block may move.
    T* append(size_t n)
    {
        if (capacity_ - size_ < n)
            grow(n);
        T* at = data_ + size_;
        size_ += n;
        return at;
    }
    // Room for `n` values in all, so that appending up to there does not move the block.
    void reserve(size_t n)
    {
        if (n > capacity_)
            grow(n - size_);
    }
    // `n` values, all zero bits, in place of the old ones.
    void zeroed(size_t n);

private:
    void swap(Block& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    void grow(size_t n);

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace detail

// One worksheet written as an Excel 97 workbook (.xls: BIFF8 records in a
// compound document). Rows and columns count from 0 (A1 is 0, 0). Text goes
// into the file as Unicode; a cell holds at most 32,767 characters and the page
// header and footer 255 each, longer ones are cut there (one earlier where the
// cut would part a character's two halves, a pair of surrogates, as the string
// table's records never do either).
class SheetWriter
{
public:
    // `sheetName`: at most 31 characters, none of []:*?/\ (others are replaced by "_").
    explicit SheetWriter(const QString& sheetName = QStringLiteral("Sheet1"));

    // The font of every cell not given one of its own.
    void setDefaultFont(const SheetFont& font);
    // The printed page header and footer in the spreadsheet's codes ("&A" the sheet's
    // name, "&P" the page number); empty for none, which is how a workbook starts.
    void setPageHeader(const QString& text);
    void setPageFooter(const QString& text);

    // Room for `cells` settings of texts and fonts, when their number is known beforehand.
    void reserve(qsizetype cells);
    // Sets a cell's text; the same cell set again takes the last text.
    void setText(int row, int column, const QString& text);
    // Gives one cell a font of its own; the cell need not hold text.
    void setFont(int row, int column, const SheetFont& font);

    // Writes the workbook to `path` whole or not at all (files::WholeFile): through a new
    // hidden file (".<name>.XXXXXX") beside the file the path finally names, which then
    // takes that file's place; a failure, memory that cannot be had included, leaves any
    // old file as it was and removes the new one. What earlier saves stopped by a kill
    // left beside it goes first.
    SheetWriteError save(const QString& path) const;

    // The workbook's file contents, as save() writes them.
    QByteArray toBytes(SheetWriteError* error = nullptr) const;

private:
    // Lays the workbook out, every size computed first: `sized` is told the file's size, then
    // `sink` is given the file's bytes in order, a chunk at a time. TooLarge before `sized`;
    // CannotWrite when the sink refused a chunk.
    SheetWriteError write(const std::function<void(qsizetype fileSize)>& sized,
                          const std::function<bool(const char* data, qsizetype size)>& sink) const;

    // Sets the text of the cell at `position` (row << 16 | column), at most as long as a cell holds.
    void setText(quint32 position, QStringView text);
    // `chars` (of `hash`) joins the distinct texts at `at` in the index, and the cell at
    // `position` is set to it.
    void addText(quint32 position, const char16_t* chars, qsizetype count, quint32 hash, quint32 at);
    // The table that finds texts by their hash made anew with `places` places.
    void rehash(size_t places);
    // Whether the cell lies in the sheet; the first that does not is kept for the save to refuse.
    bool inSheet(int row, int column);
    void place(quint32 position, qint32 value);

    QString sheetName_;
    SheetFont defaultFont_;
    QString header_;
    QString footer_;
    std::vector<detail::CellSetting> settings_;
    // the settings from orderedFrom_ on come in row and column order; from plainFrom_ on each
    // is besides a text set once (no empty text, no font, no cell set twice)
    size_t orderedFrom_ = 0;
    size_t plainFrom_ = 0;
    qint64 lastPosition_ = -1; // the last setting's position, -1 before the first
    // every distinct text set, once, in the order first set: their characters end to end,
    // and each text's place among them
    detail::Block<char16_t> units_;
    detail::Block<detail::SetText> texts_;
    // the distinct texts by their hash, open-addressed: a text's number + 1 under the hash's
    // bits above those that place it; 0 for an empty place
    detail::Block<quint32> index_;
    quint32 indexMask_ = 0;
    std::vector<SheetFont> fonts_;
    // the first cell set outside the sheet (row << 32 | column, as unsigned numbers), when any
    bool anyOutside_ = false;
    quint64 outside_ = 0;
    bool textsTooLarge_ = false; // more text than the file can hold
};

} // namespace sheet
