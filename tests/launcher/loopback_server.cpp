// The display tests' HTTP server: one thread polling the listener and its connections.
#include "tests/launcher/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace oztest {

namespace {

// Accepts loopback connections on a background thread, notes the first request line of each and,
// depending on the mode, sends a page or leaves the client waiting. Start opens the listener and
// then the thread; Stop raises a flag, joins the thread and closes the listener. The connections
// belong to the thread alone, while the request lines are shared with callers under a mutex.
struct Connection {
  int fd;
  std::string received;
  bool recorded = false;
};

const char kPage[] =
    "<!DOCTYPE html><html><head><title>Preloader</title></head>"
    "<body style=\"background:#123\"><p style=\"color:#fff\">Loading...</p></body></html>";

}  // namespace

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start(int port, Mode mode) {
  mode_ = mode;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const int yes = 1;
  // Connections closed by an earlier server can linger on the port; this lets the next test bind
  // it at once.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0) {
    error_ = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    close(listener_);
    listener_ = -1;
    return false;
  }
  // The thread comes last, since it reads mode_ and listener_ without a lock.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void LoopbackServer::Stop() {
  stop_ = true;
  // The join must precede the close, because Serve polls the listener until it returns.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

std::vector<std::string> LoopbackServer::RequestLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackServer::Serve() {
  std::vector<Connection> connections;
  while (!stop_) {
    std::vector<pollfd> fds;
    fds.push_back({listener_, POLLIN, 0});
    for (const Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
    // The 50 ms limit lets the loop notice stop_ even when no client does anything.
    if (poll(fds.data(), fds.size(), 50) <= 0) continue;

    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections.push_back({fd, {}});
    }
    // fds[i] belongs to connections[i - 1]. A connection accepted just above has no entry in fds
    // yet and waits for the next round; closed ones are marked with -1 and erased after the loop,
    // so the indexes stay matched.
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Connection& c = connections[i - 1];
      char buffer[4096];
      const ssize_t n = read(c.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(c.fd);
        c.fd = -1;
        continue;
      }
      c.received.append(buffer, static_cast<size_t>(n));
      // A request may arrive in pieces, so it counts once the blank line ending its headers is in.
      if (c.recorded || c.received.find("\r\n\r\n") == std::string::npos) continue;
      c.recorded = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(c.received.substr(0, c.received.find("\r\n")));
      }
      // The connection stays open, so the page goes on loading.
      if (mode_ == Mode::kNeverAnswer) continue;
      const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                   std::to_string(sizeof kPage - 1) + "\r\nConnection: close\r\n\r\n" + kPage;
      if (write(c.fd, response.data(), response.size()) < 0) {
        // The browser went away; nothing to do.
      }
      close(c.fd);
      c.fd = -1;
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  for (const Connection& c : connections) close(c.fd);
}

}  // namespace oztest
