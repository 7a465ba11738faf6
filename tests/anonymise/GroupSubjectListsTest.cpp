// The group and subject lists shared by the bag-coding and anonymisation-code
// windows: the entries with their codes, a subject missing from the subject
// list chosen without a code, an empty list kept as it was, and the lookup
// failures naming the window that asked.
#include "anonymise/GroupSubjectLists.h"

#include "PaperBagsFixture.h"
#include "data/SchoolData.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace groupsubjectlists;

namespace {

class GroupSubjectListsTest : public testsupport::PaperBagsFixture
{
protected:
    void SetUp() override
    {
        PaperBagsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Stored in the order 02, 01; subject XX of group 01 is not in the
        // school's subject list.
        addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
        addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
        addSubject(u"01"_s, u"VAN"_s, u"Văn"_s);
        YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('01', 'XX')"_s);
    }

    static QStringList entries(const QComboBox& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i) + u'=' + (list.itemData(i).isNull() ? u"-"_s : list.itemData(i).toString());
        return out;
    }
};

TEST_F(GroupSubjectListsTest, ListsCarryTheCodesAndAnEmptyListIsKept)
{
    QComboBox groups;
    ASSERT_TRUE(LoadGroups(&groups, paperbags::GroupOrder::ByCode));
    EXPECT_EQ(entries(groups), (QStringList{u"Khối 10=01"_s, u"Khối 11=02"_s}));
    ASSERT_TRUE(LoadGroups(&groups, paperbags::GroupOrder::Stored));
    EXPECT_EQ(entries(groups), (QStringList{u"Khối 11=02"_s, u"Khối 10=01"_s}));
    EXPECT_EQ(groups.currentIndex(), 0);

    QComboBox subjects;
    ASSERT_TRUE(LoadSubjects(&subjects, u"01"_s));
    EXPECT_EQ(entries(subjects), (QStringList{u"=-"_s, u"Văn=VAN"_s}));

    // A group without subjects says so and leaves the list as it was.
    messages().expectMessage(u"Chưa chọn môn thi cho nhóm !<bo Đó&ng><ix>"_s);
    EXPECT_FALSE(LoadSubjects(&subjects, u"02"_s));
    EXPECT_EQ(subjects.count(), 2);
}

TEST_F(GroupSubjectListsTest, LookupsGiveTheChosenCodesOrNameTheWindowThatAsked)
{
    QComboBox groups, subjects;
    ASSERT_TRUE(LoadGroups(&groups, paperbags::GroupOrder::ByCode));
    ASSERT_TRUE(LoadSubjects(&subjects, u"01"_s));
    const std::optional<ChosenGroup> group = LookUpGroup(&groups, u"frmA"_s);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->code, u"01"_s);
    EXPECT_EQ(group->symbol, u"A"_s);
    subjects.setCurrentIndex(1);
    EXPECT_EQ(LookUpSubject(&subjects, u"frmA"_s), u"VAN"_s);

    // The subject missing from the subject list, and a group gone since the
    // list was filled.
    subjects.setCurrentIndex(0);
    messages().expectMessage(u"Lỗi ở Function LayMaM trong frmA ! <b><bo Đó&ng><nb><ix>"_s);
    EXPECT_FALSE(LookUpSubject(&subjects, u"frmA"_s));
    YearConnection.execute(u"DELETE FROM exmDSnhom WHERE MaNhom = '01'"_s);
    messages().expectMessage(u"Lỗi ở Function LmaNhom trong frmB ! <b><bo Đó&ng><nb><ix>"_s);
    EXPECT_FALSE(LookUpGroup(&groups, u"frmB"_s));
}

} // namespace
