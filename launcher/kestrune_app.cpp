// The launcher's application object.
#include "launcher/kestrune_app.h"

#include <gtk/gtk.h>

#include "launcher/kestrune_dlg.h"

bool CKestruneApp::InitInstance() {
  // The launcher takes no arguments, so GTK is given none.
  gtk_init(nullptr, nullptr);
  CKestruneDlg dialog;
  dialog.DoModal();  // the result is not used
  return false;
}
