// GoogleTest with a QApplication, for tests of widgets. The tests run under
// the offscreen platform (set by ctest), so they need no display.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
