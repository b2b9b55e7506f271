// Run-time loading on dlopen. The library is looked for beside the running
// executable only: a bare name given to dlopen would also search
// LD_LIBRARY_PATH and the system folders, and a relative one the working
// directory, where anyone can drop a file.
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

std::string platformFileName(const char* bareName)
{
    std::string name = bareName;
    // "tonebox.dll" and "tonebox" both mean libtonebox.so.
    const std::string dll = ".dll";
    if (name.size() > dll.size() && strcasecmp(name.c_str() + name.size() - dll.size(), dll.c_str()) == 0)
        name.resize(name.size() - dll.size());
    return "lib" + name + ".so";
}

std::string executableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash) return {};
    *slash = '\0';
    return path;
}

}  // namespace

LibraryHandle loadLibrary(const char* bareName)
{
    if (!bareName || !*bareName || std::strchr(bareName, '/')) return nullptr;
    std::string folder = executableFolder();
    if (folder.empty()) return nullptr;
    std::string path = folder + "/" + platformFileName(bareName);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* getProcAddress(LibraryHandle library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void freeLibrary(LibraryHandle library)
{
    if (library) dlclose(library);
}
