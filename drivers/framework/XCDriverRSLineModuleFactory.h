#pragma once

#include <cstdint>
#include <map>

#include "foundation/text/XCStringT.h"

class XCDriverRSLineModule;

// The registry of module drivers by module type code. The module family
// subscribes its creators once, when the registry is first used; the line of
// modules asks it for a driver for each module it finds on its bus.
class XCDriverRSLineModuleFactory {
public:
    // Makes a new module driver for (station, code); owned by the caller.
    typedef XCDriverRSLineModule* (*Creator)(int station, int32_t code);

    // The one registry, filled by the module family on first use.
    static XCDriverRSLineModuleFactory& getInstance();

    // Registers the creator and model name of a code; a code already
    // registered throws StdRuntimeException "Module <code> already
    // subscribed.".
    void subscribe(int32_t code, const wchar_t* modelName, Creator creator);
    // A new driver for a known code; null for an unknown one.
    XCDriverRSLineModule* create(int station, int32_t code) const;
    // The model name of a code; empty for an unknown one.
    XCWString modelName(int32_t code) const;

    XCDriverRSLineModuleFactory() = default;

private:
    struct Entry {
        XCWString modelName;
        Creator creator = nullptr;
    };
    std::map<int32_t, Entry> m_entries;
};

// The model name of a module type code as the registry knows it; empty for
// an unknown code.
XCWString getModuleModelName(int32_t code);
