// Backends kept in shared modules beside the program (the SDL window and drawing, curl's HTTP
// transfers, the session's Secret Service), opened the first time they are asked for: a run
// that needs none of them never loads their libraries. A program that links a backend in (the
// browser build, the tests) registers it instead, and no module is opened.
#pragma once

#include <string>

namespace zelvane::platform {

// The function a module exports (extern "C"): its backend's interface, never null.
using BackendEntry = void* (*)();

// Makes `entry` the backend `name` of this program; later asks get it, no module is opened.
void registerBackend(const std::string& name, BackendEntry entry);

// The interface of the backend `name`: the registered one, else the one of the module
// "zelvane-<name>.so" in the program's folder (or the lib/ folder beside it), whose entry is
// "zelvane_<name>_backend". A module is opened once. Null when it cannot be opened, with the
// reason in `error`: the module's path and the system loader's message.
void* loadBackend(const std::string& name, std::string& error);

// The interface as its type: what the module's entry answers.
template <class T>
T* backend(const std::string& name, std::string& error) {
    return static_cast<T*>(loadBackend(name, error));
}

// The file name of the module of backend `name` ("zelvane-sdl.so").
std::string backendModuleName(const std::string& name);

}  // namespace zelvane::platform
