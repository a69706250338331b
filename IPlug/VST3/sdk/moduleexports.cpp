#include <mutex>

#include "moduleentry.h"

namespace {

// A host may enter the module more than once (a scanner and the instances, or two hosts in one
// process); only the first entry and the last exit reach the plug-in.
std::mutex entryMutex;
int entryCount = 0;

}  // namespace

extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry(void* /*sharedLibraryHandle*/) {
    std::lock_guard<std::mutex> lock(entryMutex);
    if (entryCount == 0 && !InitModule()) return false;
    ++entryCount;
    return true;
}

// An exit without a matching entry is refused, so the count can never go below zero and a
// stray call cannot tear the plug-in down under a host that still uses it.
extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit() {
    std::lock_guard<std::mutex> lock(entryMutex);
    if (entryCount == 0) return false;
    if (--entryCount == 0) return DeinitModule();
    return true;
}
