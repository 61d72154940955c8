// Registers the backends linked into this program (platform/backend_loader.h) before main():
// the tests and the browser build use them without opening any module.
#include "platform/backend_loader.h"

extern "C" void* zelvane_sdl_backend();
extern "C" void* zelvane_crypto_backend();
#ifndef __EMSCRIPTEN__
extern "C" void* zelvane_curl_backend();
#endif
#ifdef ZELVANE_HAVE_SECRET_BACKEND
extern "C" void* zelvane_secret_backend();
#endif

namespace {

const bool registered = [] {
    using zelvane::platform::registerBackend;
    registerBackend("sdl", zelvane_sdl_backend);
    registerBackend("crypto", zelvane_crypto_backend);
#ifndef __EMSCRIPTEN__
    registerBackend("curl", zelvane_curl_backend);
#endif
#ifdef ZELVANE_HAVE_SECRET_BACKEND
    registerBackend("secret", zelvane_secret_backend);
#endif
    return true;
}();

}  // namespace
