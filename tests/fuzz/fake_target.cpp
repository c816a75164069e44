// A libFuzzer target for the test of scripts/fuzz, whose inputs do what the test marks them
// for. A file "<hex of the input>.<what>" in $FAKE_FUZZ_FLAGS/<program name>/ makes the input
//   slow    once (the mark is taken away), stand ready to run until it is stopped while busy
//           programs hold its processor: an input slowed only by a loaded machine,
//           quick alone;
//   hang    wait five seconds on every run, using no processor time;
//   arm     arm the process, so that an input marked "armed" then keeps a processor busy
//           for a minute (alone it is quick: a hang left by the inputs before it);
//   starve  have the process stopped nine tenths of the time from then on, by a child of
//           its own: a target a busy machine leaves little processor time;
//   nap     sleep half a second on every run, under the limit.
// A file "spin" there holding N ("N once") keeps a processor busy for a minute on the Nth
// input of every process (of the first process to reach it). The marks are read once, when
// the process starts, and looked up by name, not compared with the input, so the fuzzer
// cannot find them by mutating.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

namespace {

std::string folder;
std::map<std::string, std::string> marks;
long spin_at = 0;
bool spin_once = false;
long inputs = 0;
bool armed = false;

void read_marks() {
  const char* flags = std::getenv("FAKE_FUZZ_FLAGS");
  if (flags == nullptr) return;
  folder = std::string(flags) + "/" + program_invocation_short_name;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      const auto dot = name.rfind('.');
      if (dot != std::string::npos && dot > 0) marks[name.substr(0, dot)] = name.substr(dot + 1);
    }
    closedir(dir);
  }
  std::ifstream spin(folder + "/spin");
  std::string once;
  if (spin >> spin_at) spin_once = (spin >> once) && once == "once";
}

void keep_busy(std::chrono::milliseconds length) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < length) {
  }
}

// A child that dies with this process and keeps nothing of its output open, so that the
// reader of the fuzzer's log is not left waiting. No alarm comes in the middle of the fork,
// which holds the allocator's locks that the report of a timeout takes.
bool forked_helper(pid_t parent) {
  sigset_t alarm, before;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, &before);
  const pid_t child = fork();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (child != 0) return false;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  const int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
  return true;
}

void nap(long ms) {
  timespec length{ms / 1000, ms % 1000 * 1000000};
  while (nanosleep(&length, &length) != 0 && errno == EINTR) {
  }
}

// This thread and a crowd of busy children share one processor: the thread stays ready to
// run and hardly runs, as on a machine others keep busy. The crowd outlasts the alarm of a
// one-second limit (at most two seconds in) and leaves before long, so that the report of
// the timeout is written at the usual speed.
void wait_for_processor() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  // The crowd starts together once all are forked and the gate is closed.
  int gate[2];
  if (pipe(gate) != 0) return;
  const pid_t parent = getpid();
  for (int i = 0; i < 15; ++i) {
    if (forked_helper(parent)) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      keep_busy(std::chrono::milliseconds(2200));
      _exit(0);
    }
  }
  close(gate[0]);
  close(gate[1]);
  keep_busy(std::chrono::seconds(60));
}

void start_starving() {
  const pid_t parent = getpid();
  if (!forked_helper(parent)) return;
  for (;;) {
    if (kill(parent, SIGSTOP) != 0) _exit(0);
    nap(45);
    if (kill(parent, SIGCONT) != 0) _exit(0);
    nap(5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (read_marks(), true);
  (void)ready;
  if (folder.empty()) return 0;
  if (++inputs == spin_at && (!spin_once || unlink((folder + "/spin").c_str()) == 0)) {
    keep_busy(std::chrono::seconds(60));
  }
  if (size == 0 || size > 64) return 0;
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += digits[data[i] >> 4];
    hex += digits[data[i] & 15];
  }
  const auto mark = marks.find(hex);
  if (mark == marks.end()) return 0;
  const std::string& what = mark->second;
  if (what == "hang") {
    nap(5000);
  } else if (what == "slow") {
    if (unlink((folder + "/" + hex + ".slow").c_str()) == 0) wait_for_processor();
  } else if (what == "arm") {
    armed = true;
  } else if (what == "armed") {
    if (armed) keep_busy(std::chrono::seconds(60));
  } else if (what == "starve") {
    start_starving();
    marks.erase(mark);
  } else if (what == "nap") {
    nap(500);
  }
  return 0;
}
