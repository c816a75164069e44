// The launcher's window: the title from the file name, the preloader page, the timer
// and the start of the game.
#include "launcher/kestrune_dlg.h"

#include "launcher/kestrune_icon.h"
#include "launcher/process.h"
#include "launcher/title.h"
#include "launcher/web_host.h"

CKestruneDlg::CKestruneDlg() : icon_(CreateKestruneIcon()) {}

CKestruneDlg::~CKestruneDlg() {
  if (loop_) g_main_loop_unref(loop_);
  if (icon_) g_object_unref(icon_);
}

int CKestruneDlg::DoModal() {
  // The window as the resource template lays it out: a fixed-size window with an empty
  // caption whose whole client area is the browser view.
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "");
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  web_.Create(GTK_CONTAINER(window_), kWidth, kHeight);
  g_signal_connect(window_, "delete-event", G_CALLBACK(DeleteCallback), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(KeyCallback), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(DestroyCallback), this);

  OnInitDialog();
  gtk_widget_show_all(window_);

  loop_ = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  return result_;
}

void CKestruneDlg::EndDialog(int result) {
  result_ = result;
  if (loop_) g_main_loop_quit(loop_);
}

bool CKestruneDlg::OnInitDialog() {
  const std::wstring title = BuildTitleFromExeName();
  std::string caption = TitleBytes(title);
  // The title holds the bytes of the file name; GTK wants UTF-8.
  if (!g_utf8_validate(caption.data(), static_cast<gssize>(caption.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(caption.data(), static_cast<gssize>(caption.size()));
    caption = valid;
    g_free(valid);
  }
  gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());

  const std::string address = MakePreloaderAddress(kKestruneWebHost, MakePreloaderSlug(title));

  gtk_window_set_icon(GTK_WINDOW(window_), icon_);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  web_.Navigate(address);
  timerId_ = g_timeout_add(kPreloaderMilliseconds, TimerCallback, this);
  return true;
}

void CKestruneDlg::OnTimer() {
  // The timer source goes away when its callback returns; only the id is dropped here.
  timerId_ = 0;
  EndDialog(0);
}

void CKestruneDlg::OnDestroy() {
  // A destroyed window takes its timer with it.
  if (timerId_ != 0) g_source_remove(timerId_);
  timerId_ = 0;
  if (gameStarted_) return;
  gameStarted_ = true;
  // Nothing is reported when the game is missing or does not start.
  StartProgram(GameProgramPath(LauncherPath()));
}

gboolean CKestruneDlg::TimerCallback(gpointer self) {
  static_cast<CKestruneDlg*>(self)->OnTimer();
  return G_SOURCE_REMOVE;
}

gboolean CKestruneDlg::DeleteCallback(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<CKestruneDlg*>(self)->EndDialog(IDCANCEL);
  return TRUE;  // DoModal destroys the window once its loop has ended
}

gboolean CKestruneDlg::KeyCallback(GtkWidget*, GdkEventKey* event, gpointer self) {
  // A dialog's keys: Enter is OK and Esc is Cancel, ahead of the page.
  auto* dialog = static_cast<CKestruneDlg*>(self);
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      dialog->EndDialog(IDOK);
      return TRUE;
    case GDK_KEY_Escape:
      dialog->EndDialog(IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

void CKestruneDlg::DestroyCallback(GtkWidget*, gpointer self) {
  static_cast<CKestruneDlg*>(self)->OnDestroy();
}
