// CKestruneApp: the launcher's application object; it runs the one window and ends.
#pragma once

class CKestruneApp {
 public:
  // Starts GTK, runs the launcher's window modally and returns false, so that the
  // program ends without a main loop of its own.
  bool InitInstance();
};
