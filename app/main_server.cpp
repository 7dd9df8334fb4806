// velto-server: the gallery's start-up, server and shut-down without a window.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/HomeSetup.h"
#include "app/PortLoop.h"
#include "app/ServerOptions.h"
#include "app/ShutdownSignal.h"
#include "app/VeltoApp.h"
#include "app/commands/CommandHome.h"
#include "app/commands/Commands.h"
#include "app/commands/ShareStatus.h"
#include "gallery/thumbnails/WarmingProgress.h"
#include "platform/Settings.h"
#include "server/ServerLog.h"

namespace {

using namespace velto;

// A port of zero or more means the user asked for that one, so the reason comes from the first
// source with an answer: the app's start error, a bind probe, then a pointer to the log. A
// negative port means the automatic search failed, and both ranges it covers are named.
void ReportNoPort(const CVeltoApp& app, int port, const std::string& home) {
  if (port >= 0) {
    std::string reason = app.m_strStartError;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    // The probe runs even when a reason is already known, but its result only fills an empty one.
    // Zero is no error and falls through to the log hint.
    if (int error = ProbeBindError(port); reason.empty() && error) reason = std::strerror(error);
    if (reason.empty()) reason = "see the server log in " + home + "/Log";
    std::fprintf(stderr, "velto-server: cannot listen on port %d: %s\n", port, reason.c_str());
    return;
  }
  std::fprintf(stderr,
               "velto-server: no port from %d to %d (nor %d to %d) could be opened; "
               "another program may be using them. Stop it, or choose a port with --port N.\n",
               kFirstPort, kLastPort, kFirstPort + kUnprivilegedOffset, kLastPort + kUnprivilegedOffset);
}

// Sharing never stays on without a word: the line, in the log too, and the
// code a phone can read.
void AnnounceSharing(CVeltoApp& app, int port) {
  CSettings(app.m_config).SetServerPort(port);
  const std::string line = ShareStatusLine(app.m_config, app.m_strHostAddress, port);
  std::printf("%s\n", line.c_str());
  app.m_log.Log(LogLevel::kInformation, "%s", line.c_str());
  if (CSettings(app.m_config).WebShare())
    std::fputs(ShareQrText(ShareViewAddress(app.m_config, app.m_strHostAddress, port)).c_str(), stdout);
  std::fflush(stdout);
}

// The thumbnails made ahead: a line when they start, now and then while
// they are made, and one when they are all there.
void ReportWarmingUntilSignal(const CVeltoApp& app, CShutdownSignal& signal) {
  constexpr int kLookEveryMs = 1000;
  constexpr int kLineEvery = 15;  // looks
  bool wasRunning = false;
  std::uint64_t rounds = 0;
  int looks = 0;
  while (signal.Wait(kLookEveryMs) == 0) {
    const CWarmingProgress* warming = app.Warming();
    if (!warming) continue;
    const WarmingFigures figures = warming->Read();
    // A round may begin and end between two looks.
    const bool start = figures.running && !wasRunning;
    const bool end = figures.rounds != rounds && !figures.running;
    wasRunning = figures.running;
    // The figures are read one after another: a round that ends between
    // them counts as ended only at the next look, which then tells it.
    if (!figures.running) rounds = figures.rounds;
    if (!start && !end && !(figures.running && ++looks % kLineEvery == 0)) continue;
    if (start) looks = 0;
    std::printf("%s\n", WarmingReportLine(figures).c_str());
    std::fflush(stdout);
  }
}

int Command(const ServerOptions& options) {
  CommandHome home;
  home.home = ChooseHome(options.home);
  home.port = options.port;
  if (home.home.empty()) return CommandError(kCommandFailed, "cannot find a home folder; use --home DIR");
  return RunCommand(options.command, home, InstallationSource(ExecutableFolder()));
}

int Serve(const ServerOptions& options, CShutdownSignal& signal, const char* programName) {
  StartupOptions startup;
  startup.home = ChooseHome(options.home);
  startup.installSource = InstallationSource(ExecutableFolder());
  startup.programFolder = ExecutableFolder();
  startup.programName = programName;
  if (startup.home.empty()) {
    std::fprintf(stderr, "velto-server: cannot find a home folder; use --home DIR\n");
    return 1;
  }

  CVeltoApp app;
  std::string error;
  StartupResult result = app.InitInstance(startup, error);
  if (result == StartupResult::AlreadyRunning) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (result != StartupResult::Started) {
    std::fprintf(stderr, "velto-server: %s\n", error.c_str());
    return 1;
  }

  int port = options.port >= 0 ? StartOnPort(app, options.port) : StartOnFirstFreePort(app);
  if (!port) {
    ReportNoPort(app, options.port, startup.home);
    app.ExitInstance();
    return 1;
  }
  std::printf("Serving http://127.0.0.1:%d/\n", port);
  AnnounceSharing(app, port);

  ReportWarmingUntilSignal(app, signal);
  app.ExitInstance();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists, so that every thread inherits the blocked signals.
  velto::CShutdownSignal signal;
  if (!signal.Install()) {
    std::perror("velto-server: cannot install the signal handlers");
    return 1;
  }
  velto::ServerOptions options = velto::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.help) {
    std::fputs(velto::kServerUsage, stdout);
    std::fputs(velto::kCommandUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "velto-server: %s\n\n%s%s", options.error.c_str(), velto::kServerUsage, velto::kCommandUsage);
    return 2;
  }
  if (!options.command.empty()) return Command(options);
  return Serve(options, signal, argv[0]);
}
