// A small HTTP server on the loopback address for the launcher's display tests: it keeps
// the request lines it receives and either answers each with a short page or never
// answers at all.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oztest {

class LoopbackServer {
 public:
  enum class Mode { kAnswer, kNeverAnswer };

  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  // Listens on 127.0.0.1:port; false with the reason in error() when the port is taken.
  bool Start(int port, Mode mode);
  void Stop();
  const std::string& error() const { return error_; }

  // The request lines so far ("GET /path HTTP/1.1"), in arrival order.
  std::vector<std::string> RequestLines() const;

 private:
  void Serve();

  Mode mode_ = Mode::kAnswer;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::string error_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace oztest
