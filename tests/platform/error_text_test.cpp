/*
 * Checks three mappings: errno to a system error code, that code to its English message, and errno
 * to an HTTP status. The first two are chained, as a caller would use them, while the status is
 * taken from errno directly. Values outside the tables must still give a usable answer.
 */
#include "platform/ErrorText.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(ErrorTextTest, MapsDeletionErrorsOntoSystemCodesAndTheirTexts) {
  struct Case {
    int err;
    unsigned code;
    const char* text;
  } cases[] = {
      {ENOENT, 2, "The system cannot find the file specified."},
      {ENOTDIR, 3, "The system cannot find the path specified."},
      {EACCES, 5, "Access is denied."},
      {EPERM, 5, "Access is denied."},
      {EISDIR, 5, "Access is denied."},
      {EROFS, 19, "The media is write protected."},
      {EBUSY, 32, "The process cannot access the file because it is being used by another process."},
      {ETXTBSY, 32, "The process cannot access the file because it is being used by another process."},
      {ENOTEMPTY, 145, "The directory is not empty."},
      {ENAMETOOLONG, 206, "The filename or extension is too long."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrnoToSystemError(c.err), c.code) << c.err;
    // Looked up by code, not errno, so errnos sharing a code share its message: EACCES, EPERM and
    // EISDIR all become 5.
    EXPECT_EQ(SystemErrorText(c.code), c.text) << c.code;
  }
}

TEST(ErrorTextTest, AnUnlistedErrnoIsStillAFailureWithAMessage) {
  unsigned code = ErrnoToSystemError(EHOSTUNREACH);
  EXPECT_NE(code, 0u);
  EXPECT_NE(code, 1u);  // 1 means "deleted" to the pages
  EXPECT_EQ(SystemErrorText(code), "An internal error occurred.");
  EXPECT_EQ(ErrnoToSystemError(0), 0u);
}

TEST(ErrorTextTest, CodesWithoutMessageAreWrittenInHexadecimal) {
  EXPECT_EQ(SystemErrorText(0), "The operation completed successfully.");
  // Lower case, without prefix or padding: 500 is 1*256 + 15*16 + 4, hence "1f4".
  EXPECT_EQ(SystemErrorText(500), "1f4");
  EXPECT_EQ(SystemErrorText(0xDEADu), "dead");
}

TEST(ErrorTextTest, StatusCodesOfTheErrorFacilityUseTheirLowBits) {
  // The upper half 0x8007 marks the facility and the low 16 bits hold the code, here 5; 0x8008 is
  // treated alike, 0x8009 is not.
  EXPECT_EQ(SystemErrorText(0x80070005u), "Access is denied.");
  EXPECT_EQ(SystemErrorText(0x80080002u), "The system cannot find the file specified.");
  EXPECT_EQ(SystemErrorText(0x80090005u), "80090005");  // another facility keeps its whole number
}

TEST(ErrorTextTest, AFileThatCannotBeOpenedGetsTheStatusItsErrnoSays) {
  struct Case {
    int err;
    int status;
  } cases[] = {
      {ENOENT, 404}, {ENOTDIR, 404}, {ELOOP, 404},  {ENAMETOOLONG, 404}, {EACCES, 403},
      {EPERM, 403},  {EISDIR, 403},  {EMFILE, 503}, {ENFILE, 503},       {ENOMEM, 503},
      {EAGAIN, 503}, {EIO, 500},     {EXDEV, 500},  {0, 500},  // no errno at all is still a fault
  };
  for (const Case& c : cases) EXPECT_EQ(ErrnoToHttpStatus(c.err), c.status) << c.err;
}

}  // namespace
}  // namespace velto
