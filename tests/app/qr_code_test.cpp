/*
 * Turns addresses into QR codes, draws them as terminal text and lets zbarimg read the drawing
 * back, so encoder and drawing are tested together; text that fits no code must leave an empty
 * matrix and an empty drawing.
 */
#include "app/QrCode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/QrDrawing.h"

namespace velto {
namespace {

using test::DecodeWithZbar;
using test::ReadDrawing;
using test::StripColours;

TEST(QrCode, TheTerminalDrawingDecodesToTheAddress) {
  if (!test::HaveZbar()) GTEST_SKIP() << "zbarimg is not installed";
  for (const std::string address : {"http://192.0.2.2:91/view/", "http://[fd00::2]:8091/view/"}) {
    QrMatrix matrix;
    ASSERT_TRUE(EncodeQr(address, matrix)) << address;
    const std::string plain = QrTerminalText(matrix, false);
    EXPECT_EQ(StripColours(QrTerminalText(matrix, true)), plain);
    EXPECT_EQ(DecodeWithZbar(ReadDrawing(plain)), address);
  }
}

TEST(QrCode, ATextTooLongForAnyCodeIsRefused) {
  QrMatrix matrix;
  // Lower-case letters need byte mode, in which the largest code holds 2953 bytes, so 4000 cannot
  // fit.
  EXPECT_FALSE(EncodeQr(std::string(4000, 'a'), matrix));
  EXPECT_EQ(matrix.size, 0);
  EXPECT_EQ(QrTerminalText(matrix, true), "");
}

}  // namespace
}  // namespace velto
