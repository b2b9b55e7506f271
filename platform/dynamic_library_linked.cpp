// Run-time loading over linked-in libraries: a handle is the registered
// table itself, and a name is looked up in it.
#include <strings.h>

#include <cstring>

#include "platform/dynamic_library.h"
#include "platform/linked_library.h"

namespace {

constexpr int MostLibraries = 4;
const LinkedLibrary* registered[MostLibraries];
int registeredCount = 0;

// "tonebox.dll" and "tonebox" both name the library "tonebox".
bool namesLibrary(const char* bareName, const char* libraryName)
{
    const std::size_t length = std::strlen(libraryName);
    if (strncasecmp(bareName, libraryName, length) != 0) return false;
    return bareName[length] == '\0' || strcasecmp(bareName + length, ".dll") == 0;
}

}  // namespace

void registerLinkedLibrary(const LinkedLibrary* library)
{
    for (int i = 0; i < registeredCount; ++i)
        if (registered[i] == library) return;
    if (registeredCount < MostLibraries) registered[registeredCount++] = library;
}

LibraryHandle loadLibrary(const char* bareName)
{
    if (!bareName) return nullptr;
    for (int i = 0; i < registeredCount; ++i)
        if (namesLibrary(bareName, registered[i]->bareName)) return const_cast<LinkedLibrary*>(registered[i]);
    return nullptr;
}

void* getProcAddress(LibraryHandle library, const char* name)
{
    if (!library || !name) return nullptr;
    for (const LinkedExport* entry = static_cast<const LinkedLibrary*>(library)->exports; entry->name; ++entry)
        if (std::strcmp(entry->name, name) == 0) return entry->address;
    return nullptr;
}

void freeLibrary(LibraryHandle) {}
