#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverRSLineModule;

// Makes a new module driver for (station, code), owned by the caller; null
// when it makes none.
typedef XCDriverRSLineModule* (*RSLineModuleCreator)(int station, int32_t code);

// The registry of module drivers by module type code. The module family
// subscribes its creators once, when the registry is first used; the line of
// modules asks it for a driver for each module it finds on its bus.
class XCDriverRSLineModuleFactory {
public:
    typedef RSLineModuleCreator Creator;

    // The one registry, filled by the module family on first use.
    static XCDriverRSLineModuleFactory& getInstance();

    // Registers the creator (and the model name) of a code; a code already
    // registered throws StdRuntimeException "Module <code> already
    // subscribed. XCDriverRSLineModuleFactory:54".
    void subscribe(int32_t code, Creator creator, const wchar_t* modelName = L"");
    // The model name registered with a code; empty for an unknown one.
    XCWString modelName(int32_t code) const;
    // A new driver for a known code; null for an unknown one. What the
    // creator throws (a missing description, a module refusing it) passes
    // on to the caller.
    XCDriverRSLineModule* create(int station, int32_t code) const;
    // Every subscribed code, in ascending order.
    std::vector<int32_t> codes() const;

    XCDriverRSLineModuleFactory() = default;

private:
    struct Entry {
        Creator creator = nullptr;
        XCWString modelName;
    };
    std::map<int32_t, Entry> m_entries;
};

// The model name of a module type code (XCDriverRSLineModule::modelNameOfCode).
XCWString getModuleModelName(int32_t code);
