// The web host of one launcher program, given by the build as KESTRUNE_WEB_HOST.
#include "launcher/web_host.h"

#ifndef KESTRUNE_WEB_HOST
#error "the build gives each launcher program its web host"
#endif

const char* const kKestruneWebHost = KESTRUNE_WEB_HOST;
