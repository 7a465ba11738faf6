#pragma once
// Text rules of the flex grid: display formats, edit masks, drop-down list
// texts and the reading of numbers for sorting.
#include <QList>
#include <QString>
#include <Qt>

namespace grid {

// A column's display format applied to a cell text. Date and time patterns
// ("hh:mm", "dd/MM/yyyy") reformat a text that reads as a time, a date or
// both; number patterns ("0.00", "#,##0", "##0.0%") reformat a text that
// reads as a number. Any other text is shown as it is, so is every text of
// a column without a format.
QString formatCellText(const QString& text, const QString& format);

// Edit masks as the windows write them: '0', '9' and '#' stand for a digit,
// '?' and 'L' for a letter, 'A' and 'a' for a letter or digit, '&' and 'C'
// for any character, '>' and '<' switch to upper and lower case, '\' makes
// the next character literal, anything else is a literal. Every position is
// optional, so a half-filled mask can still be committed and checked by the
// window. Returns the QLineEdit input mask with a blank as the empty mark.
QString toQtInputMask(const QString& mask);

// The text a masked editor hands to its cell: the literals in place and a
// blank for every position left empty ("  /  /    " for an untouched date).
// Masks without literals ("999") lose their trailing blanks, so a number
// typed short reads as the number.
QString maskedEditorText(const QString& displayText, const QString& mask);

// A drop-down list text: items separated by '|'; an item "#data;text" shows
// text and carries data. A list that begins with '|' also lets the user
// type a text of his own.
struct ComboItem
{
    QString text;
    QString data;
};

struct ComboList
{
    bool editable = false;
    QList<ComboItem> items;
    bool isEmpty() const { return items.isEmpty(); }
    int indexOf(const QString& text) const;
};

ComboList parseComboList(const QString& list);

// A cell alignment (Alignment) as Qt flags; AlignGeneral and unknown values
// give left and vertically centred.
Qt::Alignment toQtAlignment(int alignment);

// A whole text read as a number (blanks around it allowed; '.' or a single
// ',' as the decimal sign). False when it is not a number.
bool readNumber(const QString& text, double* value);

// The number a text begins with, 0 when it begins with none ("12a" is 12).
double leadingNumber(const QString& text);

} // namespace grid
