// Run-time loading on Windows. The library is looked for beside the running
// executable only, by its full path: a bare name given to LoadLibrary would
// also search the working directory and PATH, where anyone can drop a DLL.
// The libraries it needs in turn come from the same folder or System32.
#include "platform/dynamic_library.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// "tonebox.dll" and "tonebox" both mean tonebox.dll.
std::wstring platformFileName(const char* bareName)
{
    std::wstring name(bareName, bareName + std::strlen(bareName));
    const std::wstring dll = L".dll";
    if (name.size() <= dll.size() || _wcsicmp(name.c_str() + name.size() - dll.size(), dll.c_str()) != 0) name += dll;
    return name;
}

// The folder of the running executable, wide so that any folder name works.
std::wstring executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: try a longer buffer
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    path.resize(slash);
    return path;
}

}  // namespace

LibraryHandle loadLibrary(const char* bareName)
{
    if (!bareName || !*bareName || std::strpbrk(bareName, "/\\:")) return nullptr;
    for (const char* c = bareName; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80) return nullptr;  // library names are ASCII
    const std::wstring folder = executableFolder();
    if (folder.empty()) return nullptr;
    const std::wstring path = folder + L"\\" + platformFileName(bareName);
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* getProcAddress(LibraryHandle library, const char* name)
{
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(LibraryHandle library)
{
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}
