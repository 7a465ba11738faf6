#pragma once
// A FlexGrid on the (offscreen) screen, its model watched by Qt's model
// tester, and the mouse and key helpers the grid tests share.
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace gridtest {

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid = std::make_unique<grid::FlexGrid>();
        tester = std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid->resize(640, 420);
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        grid->setFocus();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        tester.reset();
        grid.reset();
    }

    // A grid of rows × cols with one fixed row; cell (r, c) of a data row
    // reads "r,c", header cells "Hc".
    void fill(int rows, int cols, int fixedRows = 1, int fixedCols = 0)
    {
        grid->setCols(cols);
        grid->setRows(rows);
        grid->setFixedRows(fixedRows);
        grid->setFixedCols(fixedCols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->setTextMatrix(r, c, r < fixedRows ? QStringLiteral("H%1").arg(c) : QStringLiteral("%1,%2").arg(r).arg(c));
        QApplication::processEvents();
    }

    QStringList column(int col) const
    {
        QStringList texts;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            texts << grid->TextMatrix(r, col);
        return texts;
    }

    QPoint cellCenter(int row, int col) const
    {
        return grid->visualRect(grid->model()->index(row, col)).center();
    }

    void click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cellCenter(row, col));
        QApplication::processEvents();
    }

    void doubleClick(int row, int col)
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(row, col));
        QApplication::processEvents();
    }

    // Keys go where the user's keys go: the focused widget (an open editor
    // or the grid).
    QWidget* keyTarget() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : grid.get();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(keyTarget(), k, modifiers);
        QApplication::processEvents();
    }

    void typeText(const QString& text)
    {
        for (QChar ch : text)
            QTest::keyClick(keyTarget(), ch.toLatin1());
        QApplication::processEvents();
    }

    std::unique_ptr<grid::FlexGrid> grid;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace gridtest
