// The button bar under the mouse: what sends a command and how each
// button's frame looks on the way.

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "app/controls/ButtonBar.h"
#include "app/controls/Pictures.h"

namespace velto {
namespace {

using Frame = CButtonBar::Frame;

// Drives a real button bar with simulated mouse events and checks what comes out: the commands,
// recorded by a signal spy, and the hot, pressed and frame state the bar reports. Every test
// starts from a new bar with three buttons, whose commands are 300 to 302, and runs only once the
// window is exposed.
class ButtonBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.SetImageSize(58, 16);
    bar.SetButtonSize(62, 20);
    bar.AddButton(Picture(kAddPicture), 300, "Add a new photo album");
    bar.AddButton(Picture(kEditPicture), 301, "Edit the selected item");
    bar.AddButton(QIcon(), 302, "Remove the selected item");  // no picture: still a button
    bar.resize(300, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  }

  QPoint Centre(int button) const { return bar.ButtonRect(button).center(); }
  // Three cells of 62 by 20 end at x = 186 and y = 20, so this point misses them both ways and
  // still lies within the 300 by 40 bar.
  const QPoint kEmpty{250, 30};  // inside the bar, on no button

  CButtonBar bar;
  // Declared after the bar because members are initialised in order and the spy connects to it.
  QSignalSpy commands{&bar, &CButtonBar::Command};
};

TEST_F(ButtonBarTest, ButtonsSitLeftToRightInCellsOfTheButtonSize) {
  EXPECT_EQ(bar.ButtonRect(0), QRect(0, 0, 62, 20));
  EXPECT_EQ(bar.ButtonRect(1), QRect(62, 0, 62, 20));
  EXPECT_EQ(bar.ButtonRect(2), QRect(124, 0, 62, 20));
  // 130 / 62 leaves two whole cells, so the third button wraps to x = 0, y = 20.
  bar.resize(130, 40);  // room for two a row
  EXPECT_EQ(bar.ButtonRect(2), QRect(0, 20, 62, 20));
}

TEST_F(ButtonBarTest, PressAndReleaseOnOneButtonSendsItsCommand) {
  QTest::mouseMove(&bar, Centre(2));
  QTest::mouseClick(&bar, Qt::LeftButton, {}, Centre(2));
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands[0][0].toUInt(), 302u) << "a button without a picture still works";
}

TEST_F(ButtonBarTest, MovingOffBeforeTheReleaseSendsNothing) {
  QTest::mouseMove(&bar, Centre(0));
  QTest::mousePress(&bar, Qt::LeftButton, {}, Centre(0));
  EXPECT_EQ(bar.FrameOf(0), Frame::Sunken);
  QTest::mouseMove(&bar, kEmpty);
  EXPECT_EQ(bar.FrameOf(0), Frame::Raised) << "pressed, with the mouse gone";
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, kEmpty);
  EXPECT_EQ(commands.count(), 0);
  // The release ends the press even off the button; -1 means none is pressed.
  EXPECT_EQ(bar.PressedButton(), -1);

  // Released on another button: nothing either.
  QTest::mousePress(&bar, Qt::LeftButton, {}, Centre(0));
  QTest::mouseMove(&bar, Centre(1));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, Centre(1));
  EXPECT_EQ(commands.count(), 0);
}

TEST_F(ButtonBarTest, MovingBackBeforeTheReleaseSendsTheCommand) {
  QTest::mousePress(&bar, Qt::LeftButton, {}, Centre(1));
  QTest::mouseMove(&bar, kEmpty);
  QTest::mouseMove(&bar, Centre(1));
  EXPECT_EQ(bar.FrameOf(1), Frame::Sunken);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, Centre(1));
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands[0][0].toUInt(), 301u);
}

TEST_F(ButtonBarTest, TheHotButtonIsRaisedExceptRightAfterARelease) {
  QTest::mouseMove(&bar, Centre(1));
  EXPECT_EQ(bar.HotButton(), 1);
  EXPECT_EQ(bar.FrameOf(1), Frame::Raised);
  EXPECT_EQ(bar.FrameOf(0), Frame::None);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, Centre(1));
  EXPECT_EQ(bar.AfterRelease(), 1);
  EXPECT_EQ(bar.FrameOf(1), Frame::None);
  // One pixel is enough: any move within the button ends the after-release state and brings the
  // raised frame back.
  QTest::mouseMove(&bar, Centre(1) + QPoint(1, 0));
  EXPECT_EQ(bar.AfterRelease(), -1);
  EXPECT_EQ(bar.FrameOf(1), Frame::Raised);
  QTest::mouseMove(&bar, kEmpty);
  EXPECT_EQ(bar.HotButton(), -1);
  EXPECT_EQ(bar.FrameOf(1), Frame::None);
}

TEST_F(ButtonBarTest, APressedButtonIsFilledWithItsTint) {
  QTest::mousePress(&bar, Qt::LeftButton, {}, Centre(0));
  const QImage pressed = bar.grab().toImage();
  // The 58 by 16 picture is 4 pixels smaller than the cell each way, which leaves a margin showing
  // the bare fill.
  const QPoint inside = bar.ButtonRect(0).topLeft() + QPoint(1, 1);  // within the edge, outside the picture
  EXPECT_EQ(pressed.pixelColor(inside), QColor(255, 252, 235));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, Centre(0));
  EXPECT_NE(bar.grab().toImage().pixelColor(inside), QColor(255, 252, 235));
}

TEST_F(ButtonBarTest, TheToolTipIsTheButtonsText) {
  // Sending the help event directly avoids waiting for the hover delay.
  QHelpEvent help(QEvent::ToolTip, Centre(1), bar.mapToGlobal(Centre(1)));
  QApplication::sendEvent(&bar, &help);
  EXPECT_EQ(QToolTip::text(), "Edit the selected item");
  // The tip belongs to the whole application, so it is hidden before other tests run.
  QToolTip::hideText();
}

}  // namespace
}  // namespace velto
