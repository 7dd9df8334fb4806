// The address control under the mouse: its colours, its underline and what
// a click opens.

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/controls/HyperLinkCtrl.h"

namespace velto {
namespace {

// Puts a hyperlink control in a parent window, moves and clicks the mouse on it, and checks its
// colour, underline, signal and visited state. The URL opener is replaced by one that records each
// address and returns a result the test chooses, so nothing is really opened. Colours are checked
// as reported and, in some tests, in the painted pixels.
const QColor kBlue(0, 0, 238);
const QColor kRed(255, 0, 0);
const QColor kPurple(85, 26, 139);

class HyperLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The opener is set on the class, not on one control, and captures this fixture, so TearDown
    // has to remove it before the fixture is destroyed.
    CHyperLinkCtrl::SetUrlOpener([this](const QString& url) {
      opened.push_back(url);
      return opens;
    });
    window.resize(400, 120);
    // The window is the parent and deletes the link, so the fixture keeps a plain pointer.
    link = new CHyperLinkCtrl("http://192.168.1.20:91", &window);
    link->move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override { CHyperLinkCtrl::SetUrlOpener(nullptr); }

  // In window coordinates, to match MoveTo; the clicks go to the link itself and use its own
  // rect().
  QPoint OnLink() const { return link->geometry().center(); }
  void MoveTo(const QPoint& point) { QTest::mouseMove(&window, point); }

  // Looks for an exact match, so blended pixels at the edges of letters do not count; one fully
  // coloured pixel is enough.
  bool Drawn(const QColor& colour) const {
    const QImage image = link->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == colour) return true;
      }
    }
    return false;
  }

  QWidget window;
  CHyperLinkCtrl* link = nullptr;
  std::vector<QString> opened;
  // Read at each click through the captured fixture, so a test can change it after SetUp.
  bool opens = true;
};

TEST_F(HyperLinkTest, TheTextIsTheAddressAndTheControlFitsIt) {
  EXPECT_EQ(link->Url(), "http://192.168.1.20:91");
  EXPECT_EQ(link->toolTip(), "http://192.168.1.20:91");
  EXPECT_EQ(link->size(), link->sizeHint());
  const int width = link->width();
  link->SetText("http://192.168.1.20:91/a/much/longer/address");
  EXPECT_GT(link->width(), width);
}

TEST_F(HyperLinkTest, HoveringTurnsItRedAndUnderlinedUntilTheMouseLeaves) {
  EXPECT_EQ(link->TextColor(), kBlue);
  EXPECT_FALSE(link->IsUnderlined());
  MoveTo(OnLink());
  EXPECT_TRUE(link->IsOverControl());
  EXPECT_EQ(link->TextColor(), kRed);
  EXPECT_TRUE(link->IsUnderlined());
  EXPECT_TRUE(Drawn(kRed));
  MoveTo(QPoint(300, 100));
  EXPECT_FALSE(link->IsOverControl());
  EXPECT_EQ(link->TextColor(), kBlue);
  EXPECT_FALSE(link->IsUnderlined());
  EXPECT_TRUE(Drawn(kBlue));
}

TEST_F(HyperLinkTest, ASuccessfulClickOpensTheAddressAndTurnsItPurple) {
  MoveTo(OnLink());
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  EXPECT_EQ(opened, std::vector<QString>{"http://192.168.1.20:91"});
  EXPECT_TRUE(link->IsVisited());
  EXPECT_EQ(link->TextColor(), kPurple) << "the click ends the hover look";
  // Shifted by one pixel so that the mouse really moves; the hover look returns only with a new
  // move.
  MoveTo(OnLink() + QPoint(1, 0));
  EXPECT_EQ(link->TextColor(), kRed) << "moving again over it brings it back";
  MoveTo(QPoint(300, 100));
  EXPECT_EQ(link->TextColor(), kPurple);
  EXPECT_TRUE(Drawn(kPurple));
}

TEST_F(HyperLinkTest, AnAddressThatCannotBeOpenedStaysUnvisited) {
  opens = false;
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(link->IsVisited());
  EXPECT_EQ(link->TextColor(), kBlue);
}

TEST_F(HyperLinkTest, AClickNotifiesOnlyWhenAskedAndOpensOnlyWhenAllowed) {
  QSignalSpy clicks(link, &CHyperLinkCtrl::Clicked);
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  EXPECT_EQ(clicks.count(), 0);
  link->SetNotifyParent(true);
  link->SetGotoUrl(false);
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  EXPECT_EQ(clicks.count(), 1);
  // Still one: the first click opened the address, the second only notified.
  EXPECT_EQ(opened.size(), 1u);
  // Pressed on it, released elsewhere: no click.
  QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
  QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().bottomRight() + QPoint(50, 50));
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(HyperLinkTest, UnderlineModesAlwaysAndNever) {
  link->SetUnderline(1);
  EXPECT_TRUE(link->IsUnderlined());
  // Entering and leaving would clear a hover underline; in mode 1 it has to survive both.
  MoveTo(OnLink());
  MoveTo(QPoint(300, 100));
  EXPECT_TRUE(link->IsUnderlined());
  link->SetUnderline(0);
  MoveTo(OnLink());
  // Mode 0 suppresses the underline alone; the hover colour still applies.
  EXPECT_EQ(link->TextColor(), kRed);
  EXPECT_FALSE(link->IsUnderlined());
}

}  // namespace
}  // namespace velto
