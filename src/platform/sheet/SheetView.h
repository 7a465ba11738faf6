#pragma once

#include "platform/sheet/SheetCell.h"

#include <QAbstractTableModel>
#include <QRect>
#include <QTableView>

namespace sheet {

// A worksheet as a read-only table: cells show their display text, columns
// are lettered A, B, ... and rows numbered from 1.
class SheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr)
        : QAbstractTableModel(parent)
    {
    }
    void setSheet(Sheet sheet);
    const Sheet& sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // "A" ... "Z", "AA" ... for column 0, 1, ...
    static QString columnName(int column);

private:
    Sheet sheet_;
};

// The sheet shown for looking and selecting only: one rectangular range can
// be selected, no cell can be edited.
class SheetView : public QTableView
{
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);
    void setSheet(Sheet sheet);
    const Sheet& sheet() const { return model_->sheet(); }

    // The selected range as first and last row and column (QRect's left/top
    // are the first column/row, right/bottom the last); null when nothing is selected.
    QRect selectedRange() const;
    void selectRange(int firstRow, int firstColumn, int lastRow, int lastColumn);

private:
    SheetModel* model_;
};

} // namespace sheet
