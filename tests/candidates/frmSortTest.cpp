// The sort-key dialog's text for each choice of keys and directions: the
// field words, where the blanks and DESC go, the gender key's first option
// meaning descending, empty second and third keys adding nothing, and a
// frame keeping its chosen option when its key changes.
#include "candidates/frmSort.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(frmSortText, EachChoiceGivesItsText)
{
    // Items: key 1 0 name, 1 date, 2 gender; keys 2 and 3 0 empty, 1 name,
    // 2 date, 3 gender. `down` chooses the frame's second option.
    const struct
    {
        int key1, key2, key3;
        bool down1, down2, down3;
        QString text;
    } cases[] = {
        {0, 2, 3, false, false, false, u"hotenindex , ngaysinh , gioitinh DESC "_s},
        {0, 0, 0, true, false, false, u"hotenindex  DESC"_s},
        {1, 1, 3, true, false, true, u"ngaysinh  DESC, hotenindex , gioitinh "_s},
        {2, 0, 1, true, false, true, u"gioitinh , hotenindex DESC "_s},
        {2, 0, 0, false, false, false, u"gioitinh  DESC"_s},
        // an empty key adds nothing whatever its option shows
        {0, 0, 0, false, true, true, u"hotenindex "_s},
        // nothing prevents the same key twice
        {1, 2, 2, false, true, false, u"ngaysinh , ngaysinh DESC , ngaysinh "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString target = u"untouched"_s;
        frmSort d(&target);
        d.cboKey1->setCurrentIndex(c.key1);
        d.cboKey2->setCurrentIndex(c.key2);
        d.cboKey3->setCurrentIndex(c.key3);
        (c.down1 ? d.optKey1Down : d.optKey1Up)->setChecked(true);
        (c.down2 ? d.optKey2Down : d.optKey2Up)->setChecked(true);
        (c.down3 ? d.optKey3Down : d.optKey3Up)->setChecked(true);
        EXPECT_EQ(target, u"untouched"_s);
        d.cmdOK->click();
        EXPECT_EQ(target, c.text);
    }
}

TEST(frmSortText, ListsCaptionsAndOptionsFollowTheKey)
{
    QString target;
    frmSort d(&target);
    ASSERT_EQ(d.cboKey1->count(), 3);
    ASSERT_EQ(d.cboKey2->count(), 4);
    EXPECT_EQ(d.cboKey1->itemText(0), u"Họ và tên"_s);
    EXPECT_EQ(d.cboKey2->itemText(0), QString());
    EXPECT_EQ(d.cboKey3->itemText(3), u"Giới tính"_s);
    EXPECT_EQ(d.optKey1Up->text(), u"A -> Z"_s);
    EXPECT_EQ(d.optKey2Down->text(), u"Giảm"_s);
    EXPECT_EQ(d.optKey3Down->text(), u"Nữ -> Nam"_s);
    EXPECT_EQ(d.fraKey2->title(), u"Khoá 2"_s);

    // Z -> A, then the frame switched to the date: "Giảm" stays selected.
    d.optKey1Down->setChecked(true);
    d.cboKey1->setCurrentIndex(1);
    EXPECT_EQ(d.optKey1Down->text(), u"Giảm"_s);
    EXPECT_TRUE(d.optKey1Down->isChecked());
    // The empty item disables both options and keeps their captions; a key
    // enables them again with its own pair.
    d.cboKey3->setCurrentIndex(0);
    EXPECT_FALSE(d.optKey3Up->isEnabled());
    EXPECT_FALSE(d.optKey3Down->isEnabled());
    EXPECT_EQ(d.optKey3Up->text(), u"Nam -> Nữ"_s);
    d.cboKey3->setCurrentIndex(1);
    EXPECT_TRUE(d.optKey3Up->isEnabled());
    EXPECT_EQ(d.optKey3Up->text(), u"A -> Z"_s);
    EXPECT_EQ(d.optKey2Up->text(), u"Tăng"_s); // other frames unchanged
    EXPECT_EQ(d.SortText(), u"ngaysinh  DESC, ngaysinh , hotenindex "_s);

    // Cancel leaves the target as it was.
    d.cmdCancel->click();
    EXPECT_TRUE(target.isEmpty());
}
