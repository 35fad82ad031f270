#include "playback/pulse/pulse_library.h"

#include <dlfcn.h>

namespace {
// The library's interface has kept this major version since it began.
constexpr const char *kLibpulse = "libpulse.so.0";

bool load(PulseLibrary &library)
{
    // Kept for the life of the process: streams come and go, the library stays.
    void *handle = dlopen(kLibpulse, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    bool complete = true;
#define KORVEL_PULSE_RESOLVE(name)                                                                 \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                      \
    complete = complete && library.name;
    KORVEL_PULSE_FUNCTIONS(KORVEL_PULSE_RESOLVE)
#undef KORVEL_PULSE_RESOLVE
    return complete;
}
} // namespace

const PulseLibrary *pulseLibrary()
{
    static const PulseLibrary *const loaded = []() -> const PulseLibrary * {
        static PulseLibrary library;
        return load(library) ? &library : nullptr;
    }();
    return loaded;
}
