// The web share dialog and the about box on screen.

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/controls/HyperLinkCtrl.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/WebShareDlg.h"
#include "app/dialogs/WebShareSetting.h"
#include "tests/app/dialogs/DialogWidgetFixture.h"

namespace velto {
namespace {

class WebShareDialogTest : public test::DialogWidgetTest {};

TEST_F(WebShareDialogTest, ShowsTheAddressAsLinkAndText) {
  CWebShareSetting setting(config, "192.168.1.20", 93);
  CWebShareDlg dialog(setting);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Web Share");
  EXPECT_EQ(dialog.Url()->Url(), "http://192.168.1.20:93");
  EXPECT_EQ(dialog.Url()->Text(), "http://192.168.1.20:93");
  EXPECT_EQ(dialog.Share()->text(), "Share my photo album to Web.");
  EXPECT_FALSE(dialog.Share()->isChecked());
}

TEST_F(WebShareDialogTest, OkWritesTheSwitchAndEscapeDoesNot) {
  {
    CWebShareSetting setting(config, "127.0.0.1", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    Tick(dialog.Share());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(config.GetString("Options", "WebShare", "missing"), "missing");
  }
  {
    CWebShareSetting setting(config, "127.0.0.1", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    Tick(dialog.Share());
    Click(&dialog, "Ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(config.GetString("Options", "WebShare", "missing"), "1");
  }
  CWebShareSetting setting(config, "127.0.0.1", 91);
  CWebShareDlg dialog(setting);
  EXPECT_TRUE(dialog.Share()->isChecked());
}

TEST_F(WebShareDialogTest, TheAboutBoxNamesTheProductWithItsVersionAndClosesWithOk) {
  CAboutDlg about;
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Tessaly Digital Photo Album Manager");
  bool named = false;
  for (QLabel* label : about.findChildren<QLabel*>()) named |= label->text() == "Tessaly Digital Photo Album Manager 1.32";
  EXPECT_TRUE(named);
  Click(&about, "OK");
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace velto
