#pragma once

#include <exception>
#include <map>

// The creators of one kind of module builder by module type code, for the
// factories a line gateway asks for one builder per module of its line (the
// module views, the module selections). A factory is filled once at start-up
// and only read afterwards, without a lock.
//
// A code registered twice and a code without a creator are refused with
// StdRuntimeException texts that name the code, the factory's source unit
// and the source line given:
//   "Module <code> already subscribed. <unit>:<line>"
//   "Unknown module <code>. <unit>:<line>"
class XCModuleCodeRegistryErrors {
public:
    [[noreturn]] static void throwSubscribedTwice(int code, const wchar_t* unit, int line);
    [[noreturn]] static void throwUnknown(int code, const wchar_t* unit, int line);
    // Logs the text of a refused subscription at level ERR.
    static void logRefusal(const std::exception& refusal);
};

template <class Creator> class XCModuleCodeRegistry {
public:
    explicit XCModuleCodeRegistry(const wchar_t* unit) : m_unit(unit) {}

    // Enters the creator; a code already present throws and keeps its first
    // creator.
    void subscribe(int code, Creator creator, int line) {
        if (m_creators.count(code) != 0)
            XCModuleCodeRegistryErrors::throwSubscribedTwice(code, m_unit, line);
        m_creators[code] = creator;
    }
    // The creator of the code; a code without one (or with a null one)
    // throws.
    Creator find(int code, int line) const {
        const auto found = m_creators.find(code);
        if (found == m_creators.end() || !found->second)
            XCModuleCodeRegistryErrors::throwUnknown(code, m_unit, line);
        return found->second;
    }
    bool has(int code) const { return m_creators.count(code) != 0; }

private:
    const wchar_t* m_unit;
    std::map<int, Creator> m_creators;
};
