// The launcher's window icon, drawn here so that the program needs no image file.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

// A 64 x 64 RGBA picture of a few bricks, a ball and a paddle; the caller owns it.
GdkPixbuf* CreateKestruneIcon();
