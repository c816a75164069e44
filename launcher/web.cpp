// The launcher's browser view.
#include "launcher/web.h"

void CWeb::Create(GtkContainer* parent, int width, int height) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  g_object_unref(context);  // the view holds its own reference
  gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  gtk_container_add(parent, GTK_WIDGET(view_));
  // The view may go with its parent before this object does.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

CWeb::~CWeb() {
  if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void CWeb::Navigate(const std::string& address) {
  if (!view_) return;
  // WebKit, unlike the system browser controls, wants the scheme written.
  const std::string uri = "http://" + address;
  webkit_web_view_load_uri(view_, uri.c_str());
}
