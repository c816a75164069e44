// CWeb: the browser view that fills the launcher's window, over WebKit2GTK.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

class CWeb {
 public:
  CWeb() = default;
  CWeb(const CWeb&) = delete;
  CWeb& operator=(const CWeb&) = delete;
  ~CWeb();

  // Creates the view as the only child of parent, asking for width x height pixels. The
  // view keeps no cookies, cache or other files once the launcher ends. The parent owns
  // the view and destroys it with itself.
  void Create(GtkContainer* parent, int width, int height);

  // Loads address, which is given without a scheme and taken as http. Does nothing before
  // Create.
  void Navigate(const std::string& address);

 private:
  WebKitWebView* view_ = nullptr;
};
