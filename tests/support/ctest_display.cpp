// Display tests run in parallel, each on a display of its own: scripts/test starts one Xvfb
// per slot and hands ctest a resource spec of "displays" whose ids are "d" + the display
// number. Before main (and so before SDL or Xlib look), the test takes the display ctest
// gave it. Without an allocation the test keeps the DISPLAY it was started with.
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const bool gDisplayTaken = [] {
  const char* allocation = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
  if (!allocation) return false;
  // "id:d99,slots:1"
  const char* id = std::strstr(allocation, "id:d");
  if (!id) return false;
  std::string number(id + 4);
  number = number.substr(0, number.find(','));
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}();

}  // namespace

// The software OpenGL driver keeps its drawing threads to the end of the process; this
// compiler's sanitizer runtime then misreads their dynamic thread-local blocks, and its
// leak check crashes at exit now and then. Not following those blocks avoids it, also when
// a display test is run by hand (scripts/test sets it for every program).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
