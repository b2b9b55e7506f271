// The sound library linked into the program, as a table for
// registerLinkedLibrary (platform/linked_library.h).
#pragma once
#include "platform/linked_library.h"

extern const LinkedLibrary toneboxLinked;
