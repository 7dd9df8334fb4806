#pragma once
// Helpers of the tests that list folders of photos through the real server.
//
//   ASSERT_TRUE(MakeProgressivePhoto(folder + "/p.jpg", 4000, 3000));
//   ASSERT_TRUE(MakeProgressivePhotos(folder, "p", 12, 4000, 3000));   // p00.jpg ... p11.jpg
//   std::optional<HttpResponse> listing = GetWithin(port, "/big/?action=lt", 300000);
//   EXPECT_EQ(Occurrences(listing->body, "/thumbnail/"), 12u);

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/RawClient.h"

namespace velto::test {

// Made in a child process, so that encoding it leaves no mark on this
// process's memory.
inline bool MakeProgressivePhoto(const std::string& path, int width, int height) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    TestImage image(width, height, {120, 140, 90});
    image.Fill(width / 3, height / 3, width / 3, height / 3, {200, 30, 40});
    _exit(image.Save(path + "[interlace]") ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// count copies of one such photo in folder, named PREFIX00.jpg, PREFIX01.jpg, ...
inline bool MakeProgressivePhotos(const std::string& folder, const std::string& prefix, int count, int width,
                                  int height) {
  const std::string first = folder + "/" + prefix + "00.jpg";
  if (!MakeProgressivePhoto(first, width, height)) return false;
  for (int i = 1; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d.jpg", i);
    std::error_code error;
    if (!std::filesystem::copy_file(first, folder + "/" + prefix + name, error)) return false;
  }
  return true;
}

// The folder's entry of that name, as a listing reads it; empty when none.
inline DirectoryEntry EntryOf(const std::string& folder, const std::string& name) {
  std::vector<DirectoryEntry> entries;
  ReadDirectoryEntries(folder, false, entries);
  for (const DirectoryEntry& entry : entries) {
    if (entry.name == name) return entry;
  }
  return {};
}

// One GET from 127.0.0.1 on a fresh connection, waiting at most timeoutMs.
inline std::optional<HttpResponse> GetWithin(int port, const std::string& target, int timeoutMs) {
  RawClient::Options options;
  options.timeoutMs = timeoutMs;
  RawClient client(options);
  if (!client.Connect(port)) return std::nullopt;
  if (!client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return std::nullopt;
  return client.ReadResponse();
}

inline std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

}  // namespace velto::test
