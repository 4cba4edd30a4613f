/*
 * Merges signals and terminal bytes into one stream of events, handed out one per call. Each round
 * looks at the signals first, then at keys already decoded, and only then polls for bytes, which
 * pass through the decoder into the queue.
 */
#include "machine/frontend/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "machine/frontend/terminal_signals.h"

namespace machine {
namespace {

// How long the terminal may pause inside one key's sequence.
constexpr int kEscapeDelayMs = 40;

}  // namespace

TerminalInput::Status TerminalInput::Next(int ms, KeyEvent* event) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (terminal_signals::Termination() || closed_) return Status::kEnd;
    // Only looked at, not taken: Next repeats kBreak until the caller takes it.
    if (terminal_signals::BreakPending()) return Status::kBreak;
    if (terminal_signals::TakeResize()) return Status::kResize;
    if (!queue_.empty()) {
      *event = queue_.front();
      queue_.pop_front();
      return Status::kKey;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    int wait = int(std::max<long long>(left, 0));
    // An unfinished sequence gets its own wait, even when ms is 0, so a call can outlast its
    // deadline.
    if (decoder_.Pending()) wait = kEscapeDelayMs;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, wait);
    // A signal interrupted the wait; going round again reports it at once.
    if (ready < 0 && errno == EINTR) continue;
    std::vector<KeyEvent> events;
    if (ready > 0) {
      unsigned char buf[256];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        closed_ = true;
        continue;
      }
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], &events);
    } else if (ready == 0 && decoder_.Pending()) {
      // Nothing followed in time, so the bytes held are a complete key, such as a lone Esc.
      decoder_.Flush(&events);
    } else if (ready < 0) {
      closed_ = true;
      continue;
    }
    queue_.insert(queue_.end(), events.begin(), events.end());
    if (queue_.empty() && std::chrono::steady_clock::now() >= deadline && !decoder_.Pending())
      return Status::kNone;
  }
}

}  // namespace machine
