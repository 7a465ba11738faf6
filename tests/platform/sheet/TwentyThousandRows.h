#pragma once
// A candidate list of 20,000 rows as the export writes one: the book both the
// capped save and the test that checks its file build.
#include "platform/sheet/SheetWriter.h"

#include <QString>

inline sheet::SheetWriter TwentyThousandRows()
{
    using namespace Qt::StringLiterals;
    sheet::SheetWriter writer(u"DS"_s);
    writer.reserve(20000 * 5 + 8);
    writer.setText(0, 1, u"Danh sách học sinh dự thi"_s);
    writer.setFont(0, 1, {u"Times New Roman"_s, 14, true});
    for (int i = 0; i < 20000; ++i) {
        const int row = 2 + i;
        writer.setText(row, 0, QString::number(i + 1));
        writer.setText(row, 1, u"Nguyễn Thị Ánh Tuyết %1"_s.arg(i));
        writer.setText(row, 2, u"%1/05/2010"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')));
        writer.setText(row, 3, i % 3 ? u"Nữ"_s : u"Nam"_s);
        writer.setText(row, 4, u"10A%1"_s.arg(i % 9 + 1));
    }
    return writer;
}
