#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// Bounds each step of a conversation with the print server. A step that
// has lasted `limit` is ended from a thread of the clock's own: it marks
// `expired` and shuts the connection's socket (as `socket` gives it at that
// moment) for reading and writing, so that whatever libcups waits for
// returns at once, and does so again every tenth of a second while the step
// lasts, should libcups connect anew.
//
// libcups bounds its waits itself only at the price of a poll before each
// of the small reads an answer takes; this clock costs nothing per read.
class StepClock {
 public:
  StepClock(std::function<int()> socket, std::chrono::milliseconds limit,
            std::atomic<bool>& expired);
  ~StepClock();
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;

  // A step starts: `limit` from now.
  void Start();
  // No step runs.
  void Stop();

 private:
  void Run();

  std::function<int()> socket_;
  std::chrono::milliseconds limit_;
  std::atomic<bool>& expired_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace platform
