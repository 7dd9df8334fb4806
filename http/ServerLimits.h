#pragma once
// Every limit and time-out of the server in one place, with the reason for
// its value. The parser's limits are fixed; those in ServerLimits can be set
// per server (tests make them small).

#include <cstddef>
#include <cstdint>

namespace velto {

// Request size. Past any of these the request gets 400 and the connection
// is closed.
// The longest line a browser sends is a cookie header; 16 KiB holds the
// largest that browsers keep for one site.
constexpr std::size_t kMaxLineLength = 16 * 1024;
// Browsers send about 20 header lines; 100 leaves room for proxies.
constexpr int kMaxHeaderLines = 100;
// The only bodies the gallery reads are its short forms (a tag).
constexpr std::int64_t kMaxBodyLength = 1024 * 1024;

// Time-outs.
// Between requests on a kept connection: a browser keeps an idle connection
// for a few minutes and opens a new one afterwards.
constexpr unsigned kIdleTimeoutMs = 300000;
// A request head must arrive whole within this time from its first byte,
// like nginx's client_header_timeout: a browser sends a head in one go, so
// only a peer that trickles bytes to hold a thread on purpose is cut.
constexpr unsigned kHeaderTimeoutMs = 60000;
// How long a connection that the server closes after its response goes on
// reading what the client still sends, so that the kernel does not answer
// those bytes with a reset that could destroy the response in flight.
constexpr int kLingerMs = 2000;

// Bytes read while a response is still going out are kept up to this size;
// beyond it the socket is not read, so the kernel holds the rest for later.
constexpr std::size_t kHeldLimit = 64 * 1024;
// A lingering connection's reads in one step, so that a peer that keeps
// sending cannot hold its loop's thread from the others.
constexpr int kLingerReadsAStep = 16;

// Buffers. One recv at most; the bytes go straight into the parser, so the
// space is the serving thread's, not the connection's. 16 KiB holds the
// head of any request a browser sends, with room for pipelined ones.
constexpr std::size_t kReceiveBufferSize = 16384;
// A response's head and the body's pieces that are not a file's are sent
// from a buffer this large: a page's head and a small page go in one send.
constexpr std::size_t kSendBufferSize = 16384;
// The most one sendfile call is asked for; the kernel moves at most about
// 2 GiB a call anyway, and a non-blocking socket stops it at its room.
constexpr std::int64_t kSendFileStep = 1LL << 30;
// A peer's numeric address is kept to this many characters, an IPv6
// address with its zone and more.
constexpr std::size_t kMaxClientAddress = 254;

// Connections. Local browsers (this computer) are never refused by a cap:
// the caps exist so that remote peers cannot lock the user out.
// A browser opens about 6 connections to one host; several people behind
// one router share an address.
constexpr int kMaxConnectionsPerAddress = 64;
// Each connection costs its buffers while it is served and up to two
// descriptors; a thousand remote browsers is far past what one person
// shares an album with.
constexpr int kMaxRemoteConnections = 1000;
// Descriptors kept free of connections for the files being sent, the
// catalogue, the settings and log files and the event descriptors.
constexpr int kDescriptorReserve = 128;
// A connection's socket, and the file it may be sending.
constexpr int kDescriptorsPerConnection = 2;
// Open files kept for static answers, so a file asked for again is sent
// without an open, a stat and a close: a page's images and scripts are a
// few dozen files. Kept well under the reserve; they are given back at once
// when an open or an accept finds the descriptors exhausted.
constexpr int kOpenFileShards = 16;
constexpr int kOpenFilesPerShard = 8;
// A kept descriptor of a deleted file holds its disk space; past this age
// the next request opens afresh, and the helper drops what nobody asked for.
constexpr int kOpenFileMaxAgeMs = 3000;

// The engine. There is a loop a processor, an epoll set with its own
// thread; each connection lives in the set of one loop, whose thread serves
// it until it would block. More loops than processors would only take
// turns on them; never fewer than two, so one long request never stalls
// the rest.
constexpr int kMinLoopThreads = 2;
constexpr int kMaxLoopThreads = 16;
// The workers beside the loops, for the requests that may block: two a
// core (WorkerCount), never fewer than eight, so a few slow sign-ins or
// folders never hold up the rest, nor more than 64, each a full stack.
constexpr std::size_t kMinWorkers = 8;
constexpr std::size_t kMaxWorkers = 64;
// Requests waiting for a worker, at most; each holds its connection's
// buffers. Past this the server is busy for longer than a client waits,
// and the next slow request is answered 503 at once.
constexpr std::size_t kWorkQueueLimit = 256;
// A loop's thread with nothing to do for this long ends (one stays while
// any connection is open), so a burst's threads are gone soon after it.
constexpr int kParkIdleMs = 5000;
// The helper thread ends connections past their deadlines (idle time-out,
// head deadline, linger) this often: deadlines are kept to a tenth of a
// second.
constexpr int kDeadlineSweepMs = 100;
// Joining a loop's thread that has just ended takes microseconds; this long
// means it is stuck, and it is tried again on the next round.
constexpr int kReapWaitMs = 1000;
// Run waits this long for each of the accept and helper threads to report
// that it is up; a machine that cannot start a thread in that time is lost.
constexpr int kStartupTimeoutMs = 30000;
// Shutdown waits this long for the accept and helper threads before it logs
// that they are late (and then waits on: nothing is ended by force), and
// looks this often whether every connection has ended.
constexpr int kStopWaitMs = 1000;
constexpr int kClientPollMs = 10;
// After a failed accept that would repeat at once (out of descriptors), the
// accepting thread pauses this long instead of spinning.
constexpr int kAcceptRetryPauseMs = 100;
// Each loop's set holds a listening socket of its own, all of them on the
// server's port, among which the kernel spreads new connections by their
// addresses; one socket for all would make every accept contend for its
// lock. A loop's thread woken by its listener accepts at most this many
// connections before it serves the ready ones. One, as the socket stays
// ready while more wait, so the next wait returns at once, and the one it
// keeps is served at once, its request most likely come with it.
constexpr int kAcceptsAWake = 1;
// A loop keeps a connection it accepted, served on the same thread without a
// wake-up, while it holds at most this many more than the average loop;
// past that it goes to the loops in turn, so that the keep-alive
// connections of a burst do not all pile up on the first loop to wake.
constexpr int kAcceptShareSlack = 2;
// Ready connections a loop's thread takes from one wait; more wait for the
// next, which returns at once.
constexpr int kEventsAWait = 64;
// A kept-alive connection, after its first request, moves to the fullest
// loop holding fewer than this many: with a few connections, a few loops'
// threads stay busy and serve a request as soon as it comes, where a thread
// each would sleep and wake for every request, and wait for a processor
// each time it wakes. Eight keep a loop's thread well short of a processor
// for small answers and photos alike.
constexpr int kPackedConnections = 8;

// The server log. A writer thread drains the queue; a flood of failing
// connections must neither grow memory nor fill the disk.
constexpr std::size_t kLogQueueLimit = 256;
// Real failures come a few at a time; more than this a second is a flood.
constexpr int kLogLinesPerSecond = 50;
// A line is cut at this many characters, its CR LF included.
constexpr std::size_t kMaxLogLine = 255;
// A flood of connections refused by a cap is told once in this time, with
// its count, so the refusals cannot flood the log themselves.
constexpr int kRefusalReportMs = 10000;

struct ServerLimits {
  unsigned headerTimeoutMs = kHeaderTimeoutMs;
  int maxPerAddress = kMaxConnectionsPerAddress;
  // Also bounded by the descriptors that the process may open.
  int maxRemote = kMaxRemoteConnections;
  int loops = 0;            // 0: a processor each, within kMinLoopThreads and kMaxLoopThreads
  std::size_t workers = 0;  // 0: WorkerCount of this machine's processors
  std::size_t workQueue = kWorkQueueLimit;
};

}  // namespace velto
