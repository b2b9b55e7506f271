// Run-time loading of a shared library by its bare name.
#pragma once

using LibraryHandle = void*;

// Maps a bare library name ("tonebox.dll" or "tonebox") to the platform's
// file name (libtonebox.so) and loads it from the folder of the running
// executable only, never from the working directory. Null on failure.
LibraryHandle loadLibrary(const char* bareName);
// The address of an exported name, or null.
void* getProcAddress(LibraryHandle library, const char* name);
void freeLibrary(LibraryHandle library);
