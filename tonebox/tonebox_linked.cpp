// The sound library's seven entry points as a table, for the builds that
// link it in rather than load libtonebox.so (the browser).
#include "tonebox/tonebox_linked.h"

#include "tonebox/tonebox.h"

namespace {

void* address(auto* entry) { return reinterpret_cast<void*>(entry); }

const LinkedExport toneboxExports[] = {
    {"DSinit", address(DSinit)},   {"DSend", address(DSend)},   {"DSload", address(DSload)},
    {"DSloadL", address(DSloadL)}, {"DSplay", address(DSplay)}, {"DSloopOPE", address(DSloopOPE)},
    {"DSver", address(DSver)},     {nullptr, nullptr},
};

}  // namespace

extern const LinkedLibrary toneboxLinked = {"tonebox", toneboxExports};
