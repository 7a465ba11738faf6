/*
 * Connects the bag windows' combo boxes to the paperbags reads. Loading fills a list through Fill,
 * and a lookup turns the current item back into a code, or for a group into a code and its symbol.
 * Each step catches its own read failures, shows a message and reports failure as false or
 * nullopt.
 */
#include "anonymise/GroupSubjectLists.h"

#include "common/Messages.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace groupsubjectlists {

namespace {

const QString NoGroups = u"Chưa nhập nhóm thi !<bo Đó&ng><ix>"_s;
const QString NoSubjects = u"Chưa chọn môn thi cho nhóm !<bo Đó&ng><ix>"_s;

QString FunctionFailure(const QString& function, const QString& windowName)
{
    return u"Lỗi ở Function "_s + function + u" trong "_s + windowName + u" ! <b><bo Đó&ng><nb><ix>"_s;
}

} // namespace

bool Fill(QComboBox* list, const QList<paperbags::Entry>& entries, const QString& emptyMessage)
{
    if (entries.isEmpty()) {
        ShowMessage(ProductTitle(), emptyMessage);
        return false;
    }
    // The blocker lasts to the end of the function, so clearing the list, adding the items and
    // choosing the first one emit none of the list's signals.
    const QSignalBlocker block(list);
    list->clear();
    for (const paperbags::Entry& e : entries)
        list->addItem(ShownText(e.name), e.named ? QVariant(e.code) : QVariant());
    list->setCurrentIndex(0);
    return true;
}

bool LoadGroups(QComboBox* list, paperbags::GroupOrder order)
{
    QList<paperbags::Entry> groups;
    try {
        groups = paperbags::LoadGroups(YearConnection, order);
    } catch (...) {
        ShowQueryError();
        return false;
    }
    return Fill(list, groups, NoGroups);
}

bool LoadSubjects(QComboBox* list, const QString& groupCode)
{
    QList<paperbags::Entry> subjects;
    try {
        subjects = paperbags::LoadSubjects(YearConnection, groupCode);
    } catch (...) {
        ShowQueryError();
        return false;
    }
    return Fill(list, subjects, NoSubjects);
}

std::optional<ChosenGroup> LookUpGroup(const QComboBox* list, const QString& windowName)
{
    const QString code = list->currentData().toString();
    std::optional<QString> symbol;
    try {
        // With nothing chosen, no lookup runs and symbol stays empty, which gives the same message
        // as a group that is not found. A thrown read error is shown as a query error instead.
        if (list->currentIndex() >= 0)
            symbol = paperbags::GroupSymbol(YearConnection, code);
    } catch (...) {
        ShowQueryError(FunctionFailure(u"LmaNhom"_s, windowName));
        return std::nullopt;
    }
    if (!symbol) {
        ShowMessage(ProductTitle(), FunctionFailure(u"LmaNhom"_s, windowName));
        return std::nullopt;
    }
    return ChosenGroup{code, *symbol};
}

std::optional<QString> LookUpSubject(const QComboBox* list, const QString& windowName)
{
    const QVariant code = list->currentIndex() >= 0 ? list->currentData() : QVariant();
    if (code.isNull()) {
        ShowMessage(ProductTitle(), FunctionFailure(u"LayMaM"_s, windowName));
        return std::nullopt;
    }
    return code.toString();
}

} // namespace groupsubjectlists
