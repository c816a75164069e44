// The publisher's web host the preloader address begins with: host and optional port,
// no scheme. Fixed when the program is built (each launcher program links its own value).
#pragma once

extern const char* const kKestruneWebHost;
