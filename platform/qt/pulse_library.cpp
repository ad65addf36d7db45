// Loads libpulse.so.0 by its soname, once, and finds each function the output calls.
#include "platform/qt/pulse_library.h"

#include <dlfcn.h>

#include <optional>

#include <QtGlobal>

namespace torvaki {
namespace {

std::optional<PulseLibrary> Load() {
    void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning("sound: %s; clips stay silent", dlerror());
        return std::nullopt;
    }
    PulseLibrary library;
    bool complete = true;
#define TORVAKI_PULSE_LOOKUP(name)                                                    \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
    complete = complete && library.name;
    TORVAKI_PULSE_FUNCTIONS(TORVAKI_PULSE_LOOKUP)
#undef TORVAKI_PULSE_LOOKUP
    if (!complete) {
        qWarning("sound: libpulse.so.0 lacks functions this program needs; clips stay silent");
        dlclose(handle);
        return std::nullopt;
    }
    return library;  // the library stays loaded for the rest of the run
}

}  // namespace

const PulseLibrary* LoadPulseLibrary() {
    static const std::optional<PulseLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace torvaki
