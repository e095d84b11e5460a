/*
 * Turns SIGTERM and SIGINT into a call on the event loop through a self-pipe. The handler writes
 * the signal number, and the socket notifier on the read end calls Read.
 */
#include "ui/qt/QtQuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>

namespace {

// File-scope because the handler can reach no instance; -1 marks that none is installed.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGTERM, SIGINT};

extern "C" void OnQuitSignal(int signal) {
  // errno is restored so the interrupted code sees its own value.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe means a quit is on its way already.
  [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TQtQuitSignals::TQtQuitSignals(std::function<void(int)> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
  if (g_pipe[0] >= 0) throw std::logic_error("signal handling is installed already");
  // Non-blocking, so the handler never waits on a full pipe and Read's loop stops once the pipe is
  // drained.
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

TQtQuitSignals::~TQtQuitSignals() {
  // The handlers go back before the pipe closes, so no handler writes to a closed descriptor.
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  delete notifier_;
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TQtQuitSignals::Read() {
  unsigned char byte = 0;
  bool got = false;
  while (read(g_pipe[0], &byte, 1) == 1) got = true;
  if (!got) return;
  const bool first = received_ == 0;
  received_ = byte;
  if (first && quit_) quit_(byte);
}
