/*
 * Drives a list-with-edit box and the access letters on live Qt widgets. The box test fills the
 * list from a history, then checks the edit's text after key presses and mouse clicks sent to the
 * shown dialog. The letter tests check which letter a label yields, then hand key messages
 * straight to pressAccessLetter, so its return value can be checked along with the check box. Both
 * dialog tests stop early unless the edit really has the focus, since their results depend on it.
 */
#include "ui/accessletters.h"
#include "ui/history.h"
#include "ui/keylayer.h"
#include "ui/simplecombo.h"

#include "support/keysender.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace corvane {
namespace {

TEST(SimpleComboBoxTest, UpAndDownInTheEditWalkTheListAndADoubleClickChooses)
{
    std::int32_t size = 20;
    Thistory history(size);
    // Added oldest first: the latest addition, "first", becomes item 0.
    history.add("third");
    history.add("second");
    history.add("first");

    QDialog dialog;
    auto* box = new TsimpleComboBox(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(box);
    box->addHistory(history);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->item(0), QStringLiteral("first"));
    ASSERT_TRUE(test::showWithFocus(dialog, box->edit()));

    test::sendKey(dialog, Qt::Key_Down);
    EXPECT_EQ(box->text(), QStringLiteral("first"));
    // From "first" these go to "second", "third" and then nowhere; the Up below would not give
    // "second" if the extra press had counted.
    test::sendKey(dialog, Qt::Key_Down);
    test::sendKey(dialog, Qt::Key_Down);
    test::sendKey(dialog, Qt::Key_Down);
    EXPECT_EQ(box->text(), QStringLiteral("third")) << "stops at the last entry";
    test::sendKey(dialog, Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("second"));

    QSignalSpy chosen(box, &TsimpleComboBox::itemChosen);
    QListWidget* list = box->list();
    // A click lands only on a visible row, so the last one is scrolled in before its rectangle is
    // taken.
    list->scrollToItem(list->item(2));
    const QRect row = list->visualItemRect(list->item(2));
    ASSERT_TRUE(list->viewport()->rect().contains(row.center())) << row.y() << " " << list->viewport()->height();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(box->text(), QStringLiteral("third")) << "click";
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(box->text(), QStringLiteral("third"));
    // The single click changed the text without emitting the signal; only the double click counts.
    EXPECT_EQ(chosen.count(), 1);
}

TEST(AccessLetterTest, TheLetterAfterASingleAmpersand)
{
    EXPECT_EQ(accessLetterOf(QStringLiteral("&Size")), u's');
    EXPECT_EQ(accessLetterOf(QStringLiteral("Descending &Order")), u'o');
    // A doubled ampersand is a literal one, so the search goes on to the C.
    EXPECT_EQ(accessLetterOf(QStringLiteral("Fish && &Chips")), u'c');
    EXPECT_EQ(accessLetterOf(QStringLiteral("OK")), 0);
    EXPECT_EQ(accessLetterOf(QStringLiteral("ends &")), 0);
}

TEST(AccessLetterTest, ALetterClicksItsButtonUnlessTheFocusIsInAnEdit)
{
    ASSERT_TRUE(installKeyLayer());
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    auto* path = new QCheckBox(QStringLiteral("&Path Included"), &dialog);
    auto* disabled = new QCheckBox(QStringLiteral("&Disabled"), &dialog);
    disabled->setEnabled(false);
    layout->addWidget(edit);
    layout->addWidget(path);
    layout->addWidget(disabled);
    ASSERT_TRUE(test::showWithFocus(dialog, edit));

    const TkeyMsg p{eKM_CHAR, 'P'};
    EXPECT_FALSE(pressAccessLetter(dialog, p)) << "typed into the edit";
    EXPECT_FALSE(path->isChecked());

    path->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(pressAccessLetter(dialog, TkeyMsg{eKM_CHAR, 'p'}));
    EXPECT_TRUE(path->isChecked());
    EXPECT_FALSE(pressAccessLetter(dialog, TkeyMsg{eKM_CHAR, 'd'}));
    EXPECT_FALSE(disabled->isChecked());
    // Control characters are the letter's code minus 64: 'P' is 80, giving 16. The box is already
    // checked, so a wrong click would uncheck it.
    EXPECT_FALSE(pressAccessLetter(dialog, TkeyMsg{eKM_CHAR, 16, true}))
        << "Ctrl-P is no access letter";
    EXPECT_TRUE(path->isChecked());
}

}  // namespace
}  // namespace corvane
