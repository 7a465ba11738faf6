/*
 * Builds the main window's caption from the product title, the year file's name and the loaded
 * exam's code and date. The no-argument form reads these from the program's shared state.
 */
#include "mainwin/MainWindowState.h"

#include "common/Messages.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString YearFileName(const QString& yearDbPath)
{
    // With no separator both searches give -1, so mid(0) keeps the whole path.
    const qsizetype cut = std::max(yearDbPath.lastIndexOf(u'/'), yearDbPath.lastIndexOf(u'\\'));
    return yearDbPath.mid(cut + 1);
}

QString MainWindowCaption(bool yearDataOpen, const QString& yearDbPath, bool examLoaded,
                          const QString& examCode, const QString& examDate)
{
    if (!yearDataOpen)
        return ProductTitle();
    QString caption = ProductTitle() + u" ["_s + YearFileName(yearDbPath) + u"]"_s;
    if (examLoaded)
        caption += u"["_s + examCode + u":"_s + examDate + u"]"_s;
    return caption;
}

QString MainWindowCaption()
{
    return MainWindowCaption(YearConnection.isOpen(), YearDbPath, ExamDataStatus == 1, CurrentExam.ExamCode,
                             CurrentExam.ExamDate);
}
