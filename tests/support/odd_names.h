// Names that are not plain files, for the tests of whatever opens files by name: a FIFO
// nobody writes to, a socket, a link to nothing. An open that waits on one of them is
// seen here as a failure of the test, not as a test that never ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace oztest {

inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// A listening socket's name in the file system; the socket itself is closed again, its
// name stays.
inline bool MakeSocketName(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

inline bool IsFifo(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs fn; true when it returned within the time. Otherwise each FIFO is opened and closed
// again at both ends now and then, which lets an open that waits for either end return
// (a read then finds the end of the file; a write fails, SIGPIPE ignored meanwhile), so
// that the test can go on: false then.
inline bool ReturnsWithoutWaiting(const std::function<void()>& fn,
                                  const std::vector<std::string>& fifos,
                                  int milliseconds = 5000) {
  std::packaged_task<void()> task(fn);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool inTime =
      done.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
  if (!inTime) {
    void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      for (const std::string& fifo : fifos) {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    }
    ::signal(SIGPIPE, previous);
  }
  runner.join();
  return inTime;
}

}  // namespace oztest
