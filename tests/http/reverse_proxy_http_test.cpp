// Behind a reverse proxy on this computer every visitor connects from
// 127.0.0.1; the proxy's headers make them remote again: the Forbidden page
// while sharing is off, the guest password, and no deleting or tagging.
// Once with the headers sent by hand, once through a real nginx.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "gallery/Templates.h"
#include "gallery/access/GuestPassword.h"
#include "platform/ConfigFile.h"
#include "platform/FileInfo.h"
#include "platform/Settings.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class ReverseProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_album = m_gallery.Home().MakeDir("albums/trip");
    m_gallery.Home().WriteFile("albums/trip/a.jpg", "photo a");
    m_gallery.SetAlbums({{"trip", m_album}});
    MakeEmptyCatalogue(m_gallery.Home().Path("velto.mdb"));
    ASSERT_TRUE(m_gallery.Start());
    ASSERT_TRUE(LoadTemplate(170, m_forbidden));
  }

  // What the gallery's own page sends with a delete or a tag: Host and the
  // proof that it asked.
  std::string OwnPage() const {
    return "Host: 127.0.0.1:" + std::to_string(m_gallery.Port()) + "\r\nSec-Fetch-Site: same-origin\r\n";
  }

  HttpResponse Get(const std::string& target, const std::string& proxyHeader) {
    return m_gallery.Exchange("GET " + target + " HTTP/1.1\r\n" + OwnPage() + proxyHeader + "\r\n")
        .value_or(HttpResponse{});
  }

  HttpResponse PostTag(const std::string& target, const std::string& proxyHeader) {
    return m_gallery
        .Exchange("POST " + target + " HTTP/1.1\r\n" + OwnPage() + proxyHeader +
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\ntag=quay1")
        .value_or(HttpResponse{});
  }

  GalleryServer m_gallery;
  std::string m_album;
  std::string m_forbidden;
};

// Each header a proxy sends, as nginx, Caddy or Apache write them.
const char* const kProxyHeaders[] = {
    "X-Forwarded-For: 198.51.100.9\r\n",
    "X-Real-IP: 198.51.100.9\r\n",
    "Forwarded: for=198.51.100.9;proto=https\r\n",
    "Via: 1.1 caddy\r\n",
    "x-forwarded-for: 198.51.100.9, 203.0.113.4\r\n",
};

TEST_F(ReverseProxyTest, AProxiedRequestIsRemote) {
  for (const char* header : kProxyHeaders) {
    SCOPED_TRACE(header);
    m_gallery.SetWebShare(0);
    HttpResponse refused = Get("/trip/a.jpg", header);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, m_forbidden);

    m_gallery.SetWebShare(1);
    EXPECT_EQ(Get("/trip/a.jpg", header).body, "photo a");
    EXPECT_EQ(Get("/trip/a.jpg?action=htdel", header).body, m_forbidden);
    EXPECT_EQ(Get("/trip/a.jpg?action=dvdel", header).body, m_forbidden);
    EXPECT_EQ(PostTag("/trip/a.jpg?action=tag", header).body, m_forbidden);
    EXPECT_TRUE(FileExists(m_album + "/a.jpg"));
    // The folder's scripts are told too, so they offer no delete.
    EXPECT_TRUE(Has(Get("/trip", header).body, "var forbid = 1;"));
  }
  // The same requests without a proxy's word are the owner's.
  EXPECT_TRUE(Has(PostTag("/trip/a.jpg?action=tag", "").body, "completed!"));
  Get("/trip/a.jpg?action=htdel", "");
  EXPECT_FALSE(FileExists(m_album + "/a.jpg"));
}

TEST_F(ReverseProxyTest, TheGuestPasswordAppliesToProxiedVisitors) {
  m_gallery.SetWebShare(1);
  std::string hash;
  ASSERT_TRUE(HashGuestPassword("harbour lights", hash));
  ASSERT_TRUE(CSettings(m_gallery.Config()).SetGuestPasswordHash(hash));
  HttpResponse proxied = Get("/trip/a.jpg", kProxyHeaders[0]);
  EXPECT_EQ(proxied.status, 403);
  EXPECT_TRUE(Has(proxied.body, "This photo album asks for a password"));
  EXPECT_EQ(Get("/trip/a.jpg", "").body, "photo a");
}

// A port nobody listens on, for nginx to take.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// nginx in the foreground with a config of its own in a temporary folder:
// the defaults of a typical HTTPS front (Host stays nginx's $proxy_host),
// plus the two headers such setups add.
class Nginx {
 public:
  static constexpr const char* kBinary = "/usr/sbin/nginx";

  Nginx(int upstreamPort) : m_port(FreeLoopbackPort()) {
    const std::string dir = m_dir.Path();
    std::ofstream(dir + "/nginx.conf")
        << "worker_processes 1;\n"
        << "pid " << dir << "/nginx.pid;\n"
        << "events { worker_connections 64; }\n"
        << "http {\n"
        << "  access_log off;\n"
        << "  client_body_temp_path " << dir << "/body;\n"
        << "  proxy_temp_path " << dir << "/proxy;\n"
        << "  fastcgi_temp_path " << dir << "/fastcgi;\n"
        << "  uwsgi_temp_path " << dir << "/uwsgi;\n"
        << "  scgi_temp_path " << dir << "/scgi;\n"
        << "  server {\n"
        << "    listen 127.0.0.1:" << m_port << ";\n"
        << "    location / {\n"
        << "      proxy_pass http://127.0.0.1:" << upstreamPort << ";\n"
        << "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
        << "      proxy_set_header X-Real-IP $remote_addr;\n"
        << "    }\n"
        << "  }\n"
        << "}\n";
    m_pid = fork();
    if (m_pid == 0) {
      execl(kBinary, kBinary, "-p", (dir + "/").c_str(), "-c", (dir + "/nginx.conf").c_str(), "-e", "stderr", "-g",
            "daemon off; error_log stderr;", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Nginx() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  // Waits until nginx accepts connections; false when it exited or never did.
  bool Ready() {
    if (m_pid <= 0 || m_port <= 0) return false;
    bool accepts = false;
    WaitUntil([&] {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return true;
      }
      RawClient probe({.timeoutMs = 1000});
      accepts = probe.Connect(m_port);
      return accepts;
    });
    return accepts;
  }

  // One request as a browser out there sends it to the proxy.
  HttpResponse Exchange(const std::string& request) {
    RawClient client;
    if (!client.Connect(m_port) || !client.Send(request)) return {};
    return client.ReadResponse().value_or(HttpResponse{});
  }

  int Port() const { return m_port; }

 private:
  TempDir m_dir;
  int m_port;
  pid_t m_pid = -1;
};

TEST_F(ReverseProxyTest, ThroughNginxEveryVisitorIsRemote) {
  if (access(Nginx::kBinary, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (scripts/setup.sh installs it)";
  Nginx nginx(m_gallery.Port());
  ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
  const std::string host = "Host: photos.example.org\r\n";

  m_gallery.SetWebShare(0);
  HttpResponse refused = nginx.Exchange("GET /trip/a.jpg HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, m_forbidden);

  m_gallery.SetWebShare(1);
  EXPECT_EQ(nginx.Exchange("GET /trip/a.jpg HTTP/1.1\r\n" + host + "\r\n").body, "photo a");
  // nginx passes the page's own proof on; it does not make the visitor the owner.
  const std::string proof = "Sec-Fetch-Site: same-origin\r\n";
  EXPECT_EQ(nginx.Exchange("GET /trip/a.jpg?action=htdel HTTP/1.1\r\n" + host + proof + "\r\n").body, m_forbidden);
  EXPECT_EQ(nginx
                .Exchange("POST /trip/a.jpg?action=tag HTTP/1.1\r\n" + host + proof +
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\ntag=quay1")
                .body,
            m_forbidden);
  EXPECT_TRUE(FileExists(m_album + "/a.jpg"));
}

}  // namespace
}  // namespace velto::test
