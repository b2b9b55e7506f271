// Where a platform cannot load libraries at run time (the browser), the
// program links them in and lists each one's exports in a table; loadLibrary
// and getProcAddress then answer from the tables registered here, so the
// code that loads a library by its bare name stays the same.
#pragma once

struct LinkedExport {
    const char* name;
    void* address;
};

struct LinkedLibrary {
    const char* bareName;         // as given to loadLibrary, without ".dll"
    const LinkedExport* exports;  // ends with a null name
};

// Makes `library` loadable by its bare name (with or without ".dll"). The
// table must outlive every handle to it.
void registerLinkedLibrary(const LinkedLibrary* library);
