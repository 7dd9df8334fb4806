// The web share dialog and the about box on screen.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "gallery/access/GuestPassword.h"
#include "platform/Settings.h"
#include "tests/app/QrDrawing.h"

#include "app/controls/HyperLinkCtrl.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/WebShareDlg.h"
#include "app/dialogs/WebShareSetting.h"
#include "tests/app/dialogs/DialogWidgetFixture.h"

namespace velto {
namespace {

// Opens the web share dialog and the about box as a user would and checks what they show and what
// reaches the config. A CWebShareSetting is built from the config, an address and a port, and the
// dialog edits it. Several tests open one dialog after another, each in its own block, so that a
// later one starts from what an earlier one stored. The rule they share is that Ok writes and
// Escape does not.
class WebShareDialogTest : public test::DialogWidgetTest {};

TEST_F(WebShareDialogTest, ShowsThePhoneGallerysAddressAsLinkAndText) {
  CWebShareSetting setting(config, "192.168.1.20", 93);
  CWebShareDlg dialog(setting);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Web Share");
  // The phone gallery's address, as the QR code has it.
  EXPECT_EQ(dialog.Url()->Url(), "http://192.168.1.20:93/view/");
  EXPECT_EQ(dialog.Url()->Text(), "http://192.168.1.20:93/view/");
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
    // The fallback comes back, so the key was not written at all, not even as "0".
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
  // This dialog is never shown: the box must have its stored state as soon as the dialog is
  // constructed.
  CWebShareSetting setting(config, "127.0.0.1", 91);
  CWebShareDlg dialog(setting);
  EXPECT_TRUE(dialog.Share()->isChecked());
}

TEST_F(WebShareDialogTest, TheQrCodeReadsAsThePhonesAddress) {
  // The code is read by an outside program; without it there is nothing to compare with, so the
  // test is skipped, not failed.
  if (!test::HaveZbar()) GTEST_SKIP() << "zbarimg is not installed";
  CWebShareSetting setting(config, "192.0.2.2", 91);
  CWebShareDlg dialog(setting);
  dialog.show();
  QImage image = dialog.QrCode()->pixmap().toImage();
  ASSERT_FALSE(image.isNull());
  // One row for each line of the image, indexed by y and then x, true where the pixel is light.
  // The grey value is split at 128, so 129 and up is light.
  std::vector<std::vector<bool>> light(image.height(), std::vector<bool>(image.width()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) light[y][x] = qGray(image.pixel(x, y)) > 128;
  EXPECT_EQ(test::DecodeWithZbar(light), "http://192.0.2.2:91/view/");
  EXPECT_EQ(dialog.Url()->Text(), "http://192.0.2.2:91/view/") << "the text reads as the code does";
}

TEST_F(WebShareDialogTest, APasswordIsRequiredChangedAndClearedOnlyWithOk) {
  // Makes new settings at each call, so a hash read after a dialog has closed is the one stored by
  // then.
  auto hash = [&] { return CSettings(config).GuestPasswordHash(); };
  {
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    EXPECT_EQ(dialog.RequirePassword()->text(), "Require a password");
    EXPECT_FALSE(dialog.RequirePassword()->isChecked());
    EXPECT_FALSE(dialog.Password()->isEnabled());
    // The box was clear, so this ticks it, and only then can the password field be typed in.
    Tick(dialog.RequirePassword());
    EXPECT_TRUE(dialog.Password()->isEnabled());
    EXPECT_EQ(dialog.Password()->echoMode(), QLineEdit::Password);
    // Asked for but not given: the dialog says so and stays open.
    Click(&dialog, "Ok");
    // Ok is refused while the field is empty. The same dialog takes the password afterwards, so
    // the refusal must leave it open with the box ticked.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Please specify a valid password.");
    QTest::keyClicks(dialog.Password(), "first secret");
    Click(&dialog, "Ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  const std::string first = hash();
  EXPECT_TRUE(GuestPasswordMatches(first, "first secret"));
  // What is stored must not contain the password in clear, besides matching it.
  EXPECT_EQ(first.find("first secret"), std::string::npos);
  {
    // Kept as it is until Change is pressed; Escape after a change writes nothing.
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    EXPECT_TRUE(dialog.RequirePassword()->isChecked());
    // With a password stored, the field stays closed until Change is pressed. Typing without that
    // press would not reach it.
    EXPECT_FALSE(dialog.Password()->isEnabled());
    EXPECT_EQ(dialog.Change()->text(), "Change");
    QTest::mouseClick(dialog.Change(), Qt::LeftButton);
    QTest::keyClicks(dialog.Password(), "second secret");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }
  // Compares the stored text itself, not just whether the password matches, so even a rewrite to
  // another hash of the same password would fail.
  EXPECT_EQ(hash(), first);
  {
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    QTest::mouseClick(dialog.Change(), Qt::LeftButton);
    QTest::keyClicks(dialog.Password(), "second secret");
    Click(&dialog, "Ok");
  }
  EXPECT_TRUE(GuestPasswordMatches(hash(), "second secret"));
  {
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    // A password is stored, so the box starts ticked and this click clears it. Ok then removes the
    // hash, and an empty one means no password is required.
    Tick(dialog.RequirePassword());
    Click(&dialog, "Ok");
  }
  EXPECT_EQ(hash(), "");
}

TEST_F(WebShareDialogTest, PhotoPositionsArePrivateByDefaultAndTheMapAddressMustBeAWebAddress) {
  // The one object is read after each dialog below, so it has to give the values as they are now
  // and not as they were when it was made.
  CSettings settings(config);
  {
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    EXPECT_EQ(dialog.RemoteSeesPosition()->text(), "Show other machines where photos were taken");
    EXPECT_FALSE(dialog.RemoteSeesPosition()->isChecked());
    EXPECT_EQ(dialog.MapUrl()->text(), "");
    // A script address would run in the gallery's pages: refused, nothing written.
    Tick(dialog.RemoteSeesPosition());
    Tick(dialog.Share());
    QTest::keyClicks(dialog.MapUrl(), "javascript:alert({lat})");
    Click(&dialog, "Ok");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Please specify a map address that starts with http:// or https://, or leave it empty.");
    // The two ticks were valid by themselves, but one bad field holds back the whole dialog:
    // nothing is stored until every field passes.
    EXPECT_FALSE(settings.RemoteSeesPosition());
    EXPECT_FALSE(settings.WebShare());
    // The ticks made before the refusal are kept, so only the address is corrected. The markers
    // {lat} and {lon} are stored as typed.
    dialog.MapUrl()->setText("https://maps.example/?q={lat},{lon}");
    Click(&dialog, "Ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(settings.RemoteSeesPosition());
  EXPECT_TRUE(settings.WebShare());
  EXPECT_EQ(settings.MapUrl(), "https://maps.example/?q={lat},{lon}");
  {
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    EXPECT_TRUE(dialog.RemoteSeesPosition()->isChecked());
    EXPECT_EQ(dialog.MapUrl()->text(), "https://maps.example/?q={lat},{lon}");
    // Both values are changed here before Escape, so keeping the old position switch shows that
    // the edits were dropped.
    Tick(dialog.RemoteSeesPosition());
    dialog.MapUrl()->clear();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }
  EXPECT_TRUE(settings.RemoteSeesPosition()) << "Escape writes nothing";
  {
    CWebShareSetting setting(config, "192.0.2.2", 91);
    CWebShareDlg dialog(setting);
    dialog.show();
    Tick(dialog.RemoteSeesPosition());
    // Two spaces count as an empty address: Ok accepts them, and what is stored is "" and not the
    // blanks.
    dialog.MapUrl()->setText("  ");
    Click(&dialog, "Ok");
  }
  EXPECT_FALSE(settings.RemoteSeesPosition());
  EXPECT_EQ(settings.MapUrl(), "");
}

TEST_F(WebShareDialogTest, TheAboutBoxNamesTheProductWithItsVersionAndClosesWithOk) {
  CAboutDlg about;
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Tessaly Digital Photo Album Manager");
  bool named = false;
  // Goes through all labels because the text may sit in any of them. It must match whole, version
  // included, so a new version number has to be changed here too.
  for (QLabel* label : about.findChildren<QLabel*>()) named |= label->text() == "Tessaly Digital Photo Album Manager 1.32";
  EXPECT_TRUE(named);
  Click(&about, "OK");
  EXPECT_FALSE(about.isVisible());
  // Hidden alone would not tell how the box was closed; Accepted shows that it was by OK.
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace velto
