// The owner's marks on a real velto-server: a heart and the covers chosen
// for an album and its folder are kept in the home's catalogue, so a
// server started again on the home shows them as they were left.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/app/ServerProcess.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

HttpResponse Ask(int port, const std::string& method, const std::string& target, const std::string& form = "") {
  RawClient client;
  if (!client.Connect(port)) return {};
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // As the view's own script posts.
  if (method == "POST") {
    request += "Sec-Fetch-Site: same-origin\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(form.size()) + "\r\n";
  }
  client.Send(request + "\r\n" + form);
  return client.ReadResponse().value_or(HttpResponse{});
}

// The tile whose link is href, up to its end; empty when there is none.
std::string TileOf(const std::string& page, const std::string& href) {
  const std::size_t at = page.find("href=\"" + href + "\"");
  return at == std::string::npos ? "" : page.substr(at, page.find("</li>", at) - at);
}

TEST(MarksOverARestart, AHeartAndTheChosenCoversAreThereWhenTheServerStartsAgain) {
  TempDir dir;
  const std::string home = dir.Path("home");
  const std::string album = dir.MakeDir("pictures");
  dir.MakeDir("pictures/later");
  for (const char* name : {"pictures/a.jpg", "pictures/later/m.jpg", "pictures/later/z.jpg"})
    ASSERT_TRUE(TestImage(48, 32, {30, 90, 150}).Save(dir.Path(name)));
  ASSERT_EQ(RunServerCommand(home, {"album", "add", "Holiday", album}), 0);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--home", home, "--port", "0"}));
    const int port = server.WaitForServing();
    ASSERT_GT(port, 0) << server.Stderr();
    if (start == 1) {
      EXPECT_EQ(Ask(port, "POST", "/view/Holiday/later/z.jpg?action=favourite&reply=text", "favourite=1").body, "1");
      // Neither is the first photo, by name or by time, of what it covers.
      EXPECT_EQ(Ask(port, "POST", "/view/Holiday/later/m.jpg?action=cover&reply=text", "for=album").body, "album");
      EXPECT_EQ(Ask(port, "POST", "/view/Holiday/later/z.jpg?action=cover&reply=text", "for=folder").body, "folder");
    }
    EXPECT_EQ(Ask(port, "GET", "/view/Holiday/later/z.jpg?get=favourite").body, "1");
    EXPECT_NE(Ask(port, "GET", "/view/favourites").body.find("href=\"/view/Holiday/later/z.jpg\""), std::string::npos);
    const std::string albumTile = TileOf(Ask(port, "GET", "/view/").body, "/view/Holiday/");
    EXPECT_NE(albumTile.find("/view/Holiday/later/m.jpg?size="), std::string::npos) << albumTile;
    const std::string folderTile = TileOf(Ask(port, "GET", "/view/Holiday/").body, "/view/Holiday/later/");
    EXPECT_NE(folderTile.find("/view/Holiday/later/z.jpg?size="), std::string::npos) << folderTile;

    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
  }
}

}  // namespace
}  // namespace velto::test
