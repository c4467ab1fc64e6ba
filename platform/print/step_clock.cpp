/*
 * Runs one watcher thread per clock: Start sets a deadline and Stop clears it, both under the
 * mutex and with a wake-up. When a deadline passes unchanged, the thread marks expiry and shuts
 * the socket down. The destructor sets quit and joins the thread.
 */
#include "platform/print/step_clock.h"

#include <sys/socket.h>

#include <utility>

namespace platform {

// thread_ is the last member declared, so Run starts only after the mutex, condition variable and
// deadline exist.
StepClock::StepClock(std::function<int()> socket, std::chrono::milliseconds limit,
                     std::atomic<bool>& expired)
    : socket_(std::move(socket)), limit_(limit), expired_(expired), thread_([this] { Run(); }) {}

StepClock::~StepClock() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void StepClock::Start() {
  {
    const std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + limit_;
  }
  changed_.notify_one();
}

void StepClock::Stop() {
  {
    const std::lock_guard lock(mutex_);
    deadline_.reset();
  }
  changed_.notify_one();
}

void StepClock::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!deadline_) {
      changed_.wait(lock);
      continue;
    }
    const auto deadline = *deadline_;
    // Start, Stop and quit wake this early, so does a spurious wake-up; the checks below loop
    // again whenever the deadline moved, was cleared, or has not yet come.
    changed_.wait_until(lock, deadline);
    if (quit_ || !deadline_ || *deadline_ != deadline ||
        std::chrono::steady_clock::now() < deadline) {
      continue;
    }
    expired_ = true;
    if (const int fd = socket_(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    // Re-arms the deadline 100 ms on, so a connection opened anew during the same step is shut
    // too, until Stop clears it.
    deadline_ = deadline + std::chrono::milliseconds(100);
  }
}

}  // namespace platform
