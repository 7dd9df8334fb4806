// The share links table on screen: its rows, New with a refusal and then a
// link, Copy address, and Revoke.

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>

#include "app/dialogs/ShareLinkManager.h"
#include "app/dialogs/ShareLinksDlg.h"
#include "tests/app/dialogs/DialogWidgetFixture.h"

namespace velto {
namespace {

// Drives the share links table by its buttons and compares what it shows with what the manager
// holds. Each test starts with one link, made through the manager before the dialog opens, so the
// table has a row from the start. The New form is modal and is filled in by a handler set up
// beforehand; refusals are collected in the fixture's list of shown messages.
class ShareLinksDialogTest : public test::DialogWidgetTest {
 protected:
  void SetUp() override {
    DialogWidgetTest::SetUp();
    home.MakeDir("photos/trip/day");
    AddAlbum("Trip", home.Path("photos/trip"));
    std::string message;
    // Add fills in the row, whose random token is needed later to tell what the clipboard should
    // hold.
    ASSERT_TRUE(manager.Add({"Trip/day", "Grandma", "", "shells", true, true}, std::time(nullptr), first, message));
  }

  // The text must include the & that marks the shortcut key, as in "&Revoke", because it is
  // compared as a whole.
  QPushButton* Button(CShareLinksDlg& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == text) return button;
    return nullptr;
  }

  CShareLinkManager manager{catalog, "192.168.1.20", 91};
  ShareLinkRow first;
};

TEST_F(ShareLinksDialogTest, TheTableShowsEachLinkAndRevokeAndCopyActOnTheSelectedOne) {
  CShareLinksDlg dialog(manager, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Share Links");
  auto* list = dialog.findChild<CReportList*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTreeWidgetItem* row = list->topLevelItem(0);
  EXPECT_EQ(row->text(0), "Grandma");
  EXPECT_EQ(row->text(1), "Trip/day");
  EXPECT_EQ(row->text(2), "never");
  EXPECT_EQ(row->text(3), "Yes");
  EXPECT_EQ(row->text(4), "Yes");
  EXPECT_EQ(row->text(5), "never");

  // Copy address and Revoke work on the current row, so it is set before either is clicked.
  list->setCurrentItem(row);
  Button(dialog, "&Copy address")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "http://192.168.1.20:91/s/" + first.token);
  Button(dialog, "&Revoke")->click();
  // The row is fetched again by its position, so the check does not rely on the old item outliving
  // a refill of the table.
  EXPECT_EQ(list->topLevelItem(0)->text(2), "revoked");
  std::string message;
  EXPECT_TRUE(manager.List(message).front().revoked);
}

TEST_F(ShareLinksDialogTest, NewKeepsItsFormOpenOnARefusalAndAddsTheLinkOnceItIsRight) {
  CShareLinksDlg dialog(manager, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  bool filled = false;
  // Must be set before New is clicked: the click returns only after the form has closed, so the
  // test body cannot reach it in between.
  WhenModal<QDialog>([&](QDialog* form) {
    QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
    ASSERT_GE(fields.size(), 2);
    // The first field is the folder and the second the label. Only the folder is wrong, and only
    // it is corrected for the second try.
    fields[0]->setText("Nowhere");
    fields[1]->setText("Cousin");
    form->findChild<QComboBox*>()->setCurrentIndex(2);
    QPushButton* ok = form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ok->click();
    EXPECT_TRUE(form->isVisible()) << "the form stays for another try";
    fields[0]->setText("Trip");
    ok->click();
    // A failed ASSERT leaves just this handler and not the test, so the flag tells the body that
    // the steps ran to the end.
    filled = true;
  });
  Button(dialog, "&New...")->click();
  ASSERT_TRUE(filled);
  // Exactly one message: the first Ok was refused, the second went through without a word.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "There is no album named \"Nowhere\".");
  auto* list = dialog.findChild<CReportList*>();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Cousin");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "Trip");
  EXPECT_NE(list->topLevelItem(1)->text(2), "never") << "a week from now";
  EXPECT_EQ(list->topLevelItem(1)->text(3), "No");
}

}  // namespace
}  // namespace velto
