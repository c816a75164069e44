// Kestrune: shows the publisher's preloader page for at most 20 seconds, then starts the
// game beside it.
#include "launcher/kestrune_app.h"

namespace {

// The process's application object, built before main and destroyed at exit.
CKestruneApp theApp;

}  // namespace

int main() {
  theApp.InitInstance();
  return 0;
}
