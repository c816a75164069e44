// CKestruneDlg: the launcher's modal window, one browser view showing the preloader page
// for at most 20 seconds; the game starts when the window is destroyed, however it ends.
#pragma once

#include <gtk/gtk.h>

#include "launcher/web.h"

class CKestruneDlg {
 public:
  // Results of DoModal: the timer gives 0, Enter IDOK, Esc and the close box IDCANCEL.
  static constexpr int IDOK = 1;
  static constexpr int IDCANCEL = 2;
  // The window's size: 469 x 341 dialog units at the dialog font.
  static constexpr int kWidth = 704;
  static constexpr int kHeight = 555;
  static constexpr guint kPreloaderMilliseconds = 20000;

  CKestruneDlg();
  CKestruneDlg(const CKestruneDlg&) = delete;
  CKestruneDlg& operator=(const CKestruneDlg&) = delete;
  ~CKestruneDlg();

  // Creates the window, initialises it, shows it and runs a main loop until EndDialog;
  // the window is destroyed (and the game started) before it returns. GTK must be
  // initialised. Runs once.
  int DoModal();

  // Ends the loop of DoModal with result; the window is destroyed afterwards.
  void EndDialog(int result);

 private:
  bool OnInitDialog();
  void OnTimer();
  void OnDestroy();

  static gboolean TimerCallback(gpointer self);
  static gboolean DeleteCallback(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean KeyCallback(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static void DestroyCallback(GtkWidget* widget, gpointer self);

  GtkWidget* window_ = nullptr;
  GdkPixbuf* icon_ = nullptr;
  guint timerId_ = 0;  // the running timer's source, 0 for none
  CWeb web_;
  GMainLoop* loop_ = nullptr;
  int result_ = 0;
  bool gameStarted_ = false;
};
