/*
 * Resolves a module to a path next to the running executable, opens it with dlopen and hands back
 * the pointer its entry function returns.
 */
#include "cli/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "document/error.h"
#include "io/file_util.h"

namespace mz::cli {

std::string ModuleBesideProgram(const char* fileName) {
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the length n.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return fileName;
    return (std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / fileName).string();
}

bool HaveModule(const char* fileName) {
    // With ec, a failed lookup counts as absent instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(ModuleBesideProgram(fileName), ec);
}

const void* LoadModule(const char* fileName, const char* entry, const std::string& what) {
    const std::string path = ModuleBesideProgram(fileName);
    // RTLD_NOW makes unresolved functions fail here, not at a later call. The handle is never
    // closed, so the code behind the returned pointer stays mapped.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        throw MezorinError("cannot load " + what + " " + Quoted(path) + ": " + (why ? why : "unknown error"));
    }
    auto* function = reinterpret_cast<const void* (*)()>(::dlsym(handle, entry));
    if (function == nullptr) throw MezorinError(Quoted(path) + " is not mezorin-cli's " + what);
    return function();
}

}  // namespace mz::cli
