#pragma once
// A port held by a listener of the test's own, on every interface, so that
// a server asked to use it must fail to bind:
//
//   velto::test::TakenPort taken;
//   EXPECT_FALSE(server.Start(taken.Port()));

namespace velto::test {

class TakenPort {
 public:
  // openToSharing: the listener lets others of the same user bind the port
  // too (SO_REUSEPORT), as the members of a listening group do.
  explicit TakenPort(bool openToSharing = false);
  ~TakenPort();
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;

  int Port() const { return m_nPort; }  // 0 when no port could be taken

 private:
  int m_fd = -1;
  int m_nPort = 0;
};

}  // namespace velto::test
