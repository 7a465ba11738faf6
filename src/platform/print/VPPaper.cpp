/*
 * Looks up paper names and sizes in one table indexed directly by paper code. Rows with zero width
 * mark codes that name no paper: isPaperCode tests that and paperSize relies on it, while
 * paperName reads any row in range, so those codes yield an empty name.
 */
#include "platform/print/VPPaper.h"

#include "platform/print/VPTypes.h"

namespace vp {

namespace {

// The unit a row's width and height are written in; they become twips only when paperSize is
// asked.
enum Unit { In, Mm };

struct Paper
{
    // Static UTF-16 text, read into a new QString on each paperName call.
    const char16_t* name;
    // Width as the name lists it, in the row's unit; zero marks a code with no paper.
    double width;
    double height;
    // Picks the twips-per-unit factor in paperSize.
    Unit unit;
};

// Index = paper code.
const Paper kPapers[LastPaperCode + 1] = {
    /*  0 */ {u"", 0, 0, Mm},
    /*  1 */ {u"Letter 8 1/2 x 11 in", 8.5, 11, In},
    /*  2 */ {u"Letter Small 8 1/2 x 11 in", 8.5, 11, In},
    /*  3 */ {u"Tabloid 11 x 17 in", 11, 17, In},
    /*  4 */ {u"Ledger 17 x 11 in", 17, 11, In},
    /*  5 */ {u"Legal 8 1/2 x 14 in", 8.5, 14, In},
    /*  6 */ {u"Statement 5 1/2 x 8 1/2 in", 5.5, 8.5, In},
    /*  7 */ {u"Executive 7 1/4 x 10 1/2 in", 7.25, 10.5, In},
    /*  8 */ {u"A3 297 x 420 mm", 297, 420, Mm},
    /*  9 */ {u"A4 210 x 297 mm", 210, 297, Mm},
    /* 10 */ {u"A4 Small 210 x 297 mm", 210, 297, Mm},
    /* 11 */ {u"A5 148 x 210 mm", 148, 210, Mm},
    /* 12 */ {u"B4 (JIS) 250 x 354", 250, 354, Mm},
    /* 13 */ {u"B5 (JIS) 182 x 257 mm", 182, 257, Mm},
    /* 14 */ {u"Folio 8 1/2 x 13 in", 8.5, 13, In},
    /* 15 */ {u"Quarto 215 x 275 mm", 215, 275, Mm},
    /* 16 */ {u"10x14 in", 10, 14, In},
    /* 17 */ {u"11x17 in", 11, 17, In},
    /* 18 */ {u"Note 8 1/2 x 11 in", 8.5, 11, In},
    /* 19 */ {u"Envelope #9 3 7/8 x 8 7/8", 3.875, 8.875, In},
    /* 20 */ {u"Envelope #10 4 1/8 x 9 1/2", 4.125, 9.5, In},
    /* 21 */ {u"Envelope #11 4 1/2 x 10 3/8", 4.5, 10.375, In},
    /* 22 */ {u"Envelope #12 4 \u00BE x 11", 4.75, 11, In},
    /* 23 */ {u"Envelope #14 5 x 11 1/2", 5, 11.5, In},
    /* 24 */ {u"C size sheet", 17, 22, In},
    /* 25 */ {u"D size sheet", 22, 34, In},
    /* 26 */ {u"E size sheet", 34, 44, In},
    /* 27 */ {u"Envelope DL 110 x 220mm", 110, 220, Mm},
    /* 28 */ {u"Envelope C5 162 x 229 mm", 162, 229, Mm},
    /* 29 */ {u"Envelope C3  324 x 458 mm", 324, 458, Mm},
    /* 30 */ {u"Envelope C4  229 x 324 mm", 229, 324, Mm},
    /* 31 */ {u"Envelope C6  114 x 162 mm", 114, 162, Mm},
    /* 32 */ {u"Envelope C65 114 x 229 mm", 114, 229, Mm},
    /* 33 */ {u"Envelope B4  250 x 353 mm", 250, 353, Mm},
    /* 34 */ {u"Envelope B5  176 x 250 mm", 176, 250, Mm},
    /* 35 */ {u"Envelope B6  176 x 125 mm", 176, 125, Mm},
    /* 36 */ {u"Envelope 110 x 230 mm", 110, 230, Mm},
    /* 37 */ {u"Envelope Monarch 3.875 x 7.5 in", 3.875, 7.5, In},
    /* 38 */ {u"6 3/4 Envelope 3 5/8 x 6 1/2 in", 3.625, 6.5, In},
    /* 39 */ {u"US Std Fanfold 14 7/8 x 11 in", 14.875, 11, In},
    /* 40 */ {u"German Std Fanfold 8 1/2 x 12 in", 8.5, 12, In},
    /* 41 */ {u"German Legal Fanfold 8 1/2 x 13 in", 8.5, 13, In},
    /* 42 */ {u"B4 (ISO) 250 x 353 mm", 250, 353, Mm},
    /* 43 */ {u"Japanese Postcard 100 x 148 mm", 100, 148, Mm},
    /* 44 */ {u"9 x 11 in", 9, 11, In},
    /* 45 */ {u"10 x 11 in", 10, 11, In},
    /* 46 */ {u"15 x 11 in", 15, 11, In},
    /* 47 */ {u"Envelope Invite 220 x 220 mm", 220, 220, Mm},
    /* 48 */ {u"", 0, 0, Mm},
    /* 49 */ {u"", 0, 0, Mm},
    /* 50 */ {u"Letter Extra 9 \u00BD x 12 in", 9.5, 12, In},
    /* 51 */ {u"Legal Extra 9 \u00BD x 15 in", 9.5, 15, In},
    /* 52 */ {u"Tabloid Extra 11.69 x 18 in", 11.69, 18, In},
    /* 53 */ {u"A4 Extra 9.27 x 12.69 in", 9.27, 12.69, In},
    /* 54 */ {u"Letter Transverse 8 \u00BD x 11 in", 8.5, 11, In},
    /* 55 */ {u"A4 Transverse 210 x 297 mm", 210, 297, Mm},
    /* 56 */ {u"Letter Extra Transverse 9\u00BD x 12 in", 9.5, 12, In},
    /* 57 */ {u"SuperA/SuperA/A4 227 x 356 mm", 227, 356, Mm},
    /* 58 */ {u"SuperB/SuperB/A3 305 x 487 mm", 305, 487, Mm},
    /* 59 */ {u"Letter Plus 8.5 x 12.69 in", 8.5, 12.69, In},
    /* 60 */ {u"A4 Plus 210 x 330 mm", 210, 330, Mm},
    /* 61 */ {u"A5 Transverse 148 x 210 mm", 148, 210, Mm},
    /* 62 */ {u"B5 (JIS) Transverse 182 x 257 mm", 182, 257, Mm},
    /* 63 */ {u"A3 Extra 322 x 445 mm", 322, 445, Mm},
    /* 64 */ {u"A5 Extra 174 x 235 mm", 174, 235, Mm},
    /* 65 */ {u"B5 (ISO) Extra 201 x 276 mm", 201, 276, Mm},
    /* 66 */ {u"A2 420 x 594 mm", 420, 594, Mm},
    /* 67 */ {u"A3 Transverse 297 x 420 mm", 297, 420, Mm},
    /* 68 */ {u"A3 Extra Transverse 322 x 445 mm", 322, 445, Mm},
};

} // namespace

// A code names a paper only when it lies in the paper-code range and its row has a nonzero width.
bool isPaperCode(int code)
{
    // The range test comes first so kPapers is never read outside its bounds.
    return code >= FirstPaperCode && code <= LastPaperCode && kPapers[code].width > 0;
}

// Unlike paperSize, answers for every index from 0 to LastPaperCode, returning the row's name even
// for codes without a paper.
QString paperName(int code)
{
    // Code 0 passes this test but its row has an empty name, as do 48 and 49.
    if (code < 0 || code > LastPaperCode)
        return {};
    return QString::fromUtf16(kPapers[code].name);
}

// Width comes first as the name gives it, so a row like Ledger 17 x 11 comes back wider than tall.
QSizeF paperSize(int code)
{
    // Codes that fail isPaperCode, including 0, 48 and 49, give a default-constructed QSizeF,
    // which is invalid.
    if (!isPaperCode(code))
        return {};
    const Paper& p = kPapers[code];
    const double k = p.unit == In ? TwipsPerInch : TwipsPerMm;
    // Example: code 9 gives 210 × TwipsPerMm by 297 × TwipsPerMm, and code 1 gives 8.5 ×
    // TwipsPerInch by 11 × TwipsPerInch, with no rounding.
    return QSizeF(p.width * k, p.height * k);
}

} // namespace vp
