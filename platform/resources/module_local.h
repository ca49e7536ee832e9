// VEMO_MODULE_LOCAL keeps a symbol inside the module (plug-in, executable)
// it is linked into, even in a build that does not hide symbols by default:
// a loaded module must never bind to another module's copy of it.
#pragma once

#if defined(_WIN32)
#define VEMO_MODULE_LOCAL
#else
#define VEMO_MODULE_LOCAL __attribute__((visibility("hidden")))
#endif
