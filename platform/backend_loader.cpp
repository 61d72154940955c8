// Opening backend modules with dlopen, or answering the registered backends.
#include "platform/backend_loader.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace zelvane::platform {

namespace {

struct Loaded {
    void* backend = nullptr;
    std::string error;  // why it could not be opened; kept so a missing module is asked once
};

// What has been registered or opened, by name; modules stay open until the program ends.
std::map<std::string, Loaded>& backends() {
    static std::map<std::string, Loaded> table;
    return table;
}

#ifndef __EMSCRIPTEN__
// Only beside the program: a module taken from the working folder would run whatever code
// was left there. A program that cannot find itself opens none.
std::vector<std::string> moduleFolders() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path folder = self.parent_path();
    return {folder.string(), (folder / "lib").string(), (folder.parent_path() / "lib").string()};
}

Loaded open(const std::string& name) {
    const std::string file = backendModuleName(name);
    std::string tried;
    for (const std::string& folder : moduleFolders()) {
        const std::string path = folder + "/" + file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            return {nullptr, "the module " + path + " cannot be opened: " + (why ? why : "?")};
        }
        const std::string entryName = "zelvane_" + name + "_backend";
        void* entry = ::dlsym(module, entryName.c_str());
        if (entry == nullptr) {
            const char* why = ::dlerror();
            ::dlclose(module);
            return {nullptr,
                    "the module " + path + " has no " + entryName + ": " + (why ? why : "?")};
        }
        return {reinterpret_cast<BackendEntry>(entry)(), {}};
    }
    if (tried.empty())
        return {nullptr,
                "the module " + file + " is not looked for: the program's folder is unknown"};
    return {nullptr, "the module " + file + " is missing (looked for " + tried + ")"};
}
#endif

}  // namespace

void registerBackend(const std::string& name, BackendEntry entry) {
    backends()[name] = Loaded{entry(), {}};
}

void* loadBackend(const std::string& name, std::string& error) {
    auto& table = backends();
    auto it = table.find(name);
    if (it == table.end()) {
#ifdef __EMSCRIPTEN__
        it = table.emplace(name, Loaded{nullptr, "the backend " + name + " is not built in"}).first;
#else
        it = table.emplace(name, open(name)).first;
#endif
    }
    if (it->second.backend == nullptr) error = it->second.error;
    return it->second.backend;
}

std::string backendModuleName(const std::string& name) { return "zelvane-" + name + ".so"; }

}  // namespace zelvane::platform
