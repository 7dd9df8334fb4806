#pragma once
// The server start loop: ports 91 to 99, each attempt with a fresh server,
// the failed one stopped before the next. Linux lets only privileged
// processes bind below 1024, so when all nine fail only because binding is
// not permitted the loop runs once more on 8091 to 8099.

namespace velto {

class CVeltoApp;

inline constexpr int kFirstPort = 91;
inline constexpr int kLastPort = 99;
inline constexpr int kUnprivilegedOffset = 8000;

// The port that listens (m_pServer then runs), or 0 when none could be opened.
int StartOnFirstFreePort(CVeltoApp& app);

// Starts exactly this port (0: any free one); the bound port or 0.
int StartOnPort(CVeltoApp& app, int port);

// The errno a plain bind of this IPv4 port on every interface gives now,
// 0 when it would succeed. Tells "not permitted" from "taken".
int ProbeBindError(int port);

}  // namespace velto
