#pragma once
// The frame of the printouts drawn one page per room, bag or subject (the
// room lists, the candidate list of a room, the status sheets, the exam-form
// pages, the bag pages and the bag printouts): a heading, the title centred,
// the room and count lines, and a ruled table whose header row repeats on
// every page the table runs over. The printouts give the texts, the fonts
// and the table's columns; the frame draws them in one order.
//
//   DrawRoomPages(doc, rooms.size(), [&](size_t k) {
//       RoomPage page;
//       page.heading = heading;
//       page.titleTexts = {title};
//       page.lineFont = {dataFont.name, dataFont.size};
//       page.lines = {u"\r\n"_s, u"Phòng thi số : 3\r\n"_s};
//       page.table = ...;
//       return page;
//   });
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class VPDocument;

namespace roomprint {

// A change of font: an empty name, a size ≤ 0 and no bold keep what is in
// force.
struct FontChange
{
    QString name;
    double size = 0;
    std::optional<bool> bold;
};

struct RoomTable
{
    std::vector<QString> headers; // the header row, one text per column
    std::vector<double> widths;   // twips, one per column
    int rowCount = 0;             // data rows
    // The texts of data row `row` (from 0), one per column from the first;
    // the cells of the columns after them are left without text.
    std::function<std::vector<QString>(int row)> row;
    double rowHeight = 0;         // every row at least this, twips; 0 automatic
    double headerHeight = 0;      // the header row at least this; 0 as every row
    double rowHeightFactor = 0;   // > 0: each data row this many times its natural height
    std::vector<int> leftColumns; // columns (from 1) whose data cells are left-aligned
    FontChange headerFont;        // the header cells' own font
    FontChange dataFont;          // the document font in force for the data cells
};

struct RoomPage
{
    std::function<void()> heading; // draws the heading at the top of the page
    FontChange titleFont;          // nothing: the font the heading leaves
    QStringList titleTexts;        // written centred, each as one text
    FontChange lineFont;           // the room and count lines' font
    QStringList lines;             // the room and count lines, each as one text
    RoomTable table;
};

// Applies a font change to the document font.
void ApplyFont(VPDocument& doc, const FontChange& font);

// The ruled table at the current position: every cell framed, every cell
// centred but the data cells of the left columns, the header row repeated.
void DrawRoomTable(VPDocument& doc, const RoomTable& table);

// One page of the frame at the current position: the heading, an empty
// line, the title, the lines and the table.
void DrawRoomPage(VPDocument& doc, const RoomPage& page);

// `count` pages, each made by `page` (from 0) when its turn comes, each
// after the first on a new page.
void DrawRoomPages(VPDocument& doc, size_t count, const std::function<RoomPage(size_t)>& page);

} // namespace roomprint
