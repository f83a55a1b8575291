#pragma once

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/tables/VariableLookupIndex.h"

class XCVSVariable;
class XCVSVariableFlow;
class XCVSVariableTransparent;
struct StandardVariableDescriptor;
struct VariableInfo;

// The variable table of one driver: every value the driver publishes lives
// here as an XCVSVariable, found by its 32-bit code or by its name. The
// table owns its variables. It takes no lock of its own: the owning driver
// serialises every access under its variable mutex.
//
// Two sorted arrays of (key, variable) entries give the walking orders and
// the iterators: by name (wcscmp order, case counts; the key is a view of
// the variable's own name, which never changes) and by code (ascending
// unsigned, so structured codes with bit 31 come after all plain ones). An
// entry costs 24 or 16 bytes there instead of a tree node and a copy of the
// name each. Names are unique and codes are unique; no entry ever holds
// null. Adding or removing a variable moves the entries behind it and may
// move them all: an iterator is not kept across a change of the table.
// Beside them a hashed index (VariableLookupIndex), kept in step at every
// insertion and removal, answers getVariable, containsCode,
// findVariableByName and hasVariableName in about constant time, touching
// one or two cache lines; find and findByName search the arrays.
// Lookups neither allocate nor change the table; a name given as a plain
// wide text is hashed and compared in place, without building a string.
class XCDriverVars {
public:
    // Orders names as wcscmp does; compares wide texts and strings directly.
    struct NameLess {
        typedef void is_transparent;
        bool operator()(const XCWString& a, const XCWString& b) const {
            return std::wcscmp(a.data(), b.data()) < 0;
        }
        bool operator()(const XCWString& a, const wchar_t* b) const { return std::wcscmp(a.data(), b) < 0; }
        bool operator()(const wchar_t* a, const XCWString& b) const { return std::wcscmp(a, b.data()) < 0; }
    };
    typedef std::vector<std::pair<XCWString, XCVSVariable*>> NameMap;
    typedef std::vector<std::pair<uint32_t, XCVSVariable*>> CodeMap;

    // A (store type, store code) pair that several variables of the table
    // are stored under, with their codes in ascending order.
    struct SharedStorePair {
        int32_t storeType;
        int32_t storeCode;
        std::vector<uint32_t> codes;
    };

    // Store type of a variable that is not put into the periodic data file.
    enum : int32_t { kNotStored = 0xc000 };

    XCDriverVars();
    // Deletes every variable.
    virtual ~XCDriverVars();
    XCDriverVars(const XCDriverVars&) = delete;
    XCDriverVars& operator=(const XCDriverVars&) = delete;

    // Adds the standard variables NAME, DESCRIPTION, VDTTM and STATUS that
    // are missing (STATUS starts at 4). Table classes override it and call
    // it. True.
    virtual bool createVariables();
    // all: deletes every variable. Otherwise NAME and DESCRIPTION (the same
    // objects) survive and everything else is deleted. True.
    virtual bool clear(bool all);
    // clear(false), then createVariables(); its result.
    virtual bool rebuild();
    // Fills info for the code; false (info unchanged) when absent.
    virtual bool getVariableInfo(uint32_t code, VariableInfo& info);
    // getVariableInfo plus the range and enumeration; table classes with
    // enumerations of their own override it.
    virtual bool getVariableInfoWithRange(uint32_t code, VariableInfo& info);

    // ---- filling ----

    // Adds a variable the caller created. True: the table owns it. False
    // (null, or its name or code is taken; a warning is logged with the
    // variable already there): the caller still owns it.
    bool insertVariable(XCVSVariable* variable);
    // A plain variable with value information of the aggregation, use
    // information with the description and the "as the value" display
    // format, and store information unless stdType is kNotStored; no flags.
    // Null when the table refuses it (nothing changes).
    XCVSVariable* addVariable(uint32_t code, const wchar_t* name, const char* description, int32_t type,
                              int32_t aggregation, int32_t unit, int32_t unitsFactor, int32_t decimals,
                              int32_t stdType, int32_t stdCode);
    XCVSVariable* addVariableImpl(const wchar_t* name, uint32_t code, const char* description, int32_t type,
                                  int32_t aggregation, int32_t unit, int32_t unitsFactor, int32_t decimals,
                                  int32_t stdType, int32_t stdCode);
    // Where a device with pulse counters keeps its variables.
    struct PulseCounterCodes {
        int inputs;
        int counters;
        uint32_t firstInput;        // DI<n>
        uint32_t firstCounter;      // C<n>, raw counts, stored
        uint32_t firstCounterBegin; // C<n>B, the reading at the start of a period
        uint32_t firstCounterEnd;   // C<n>E, the reading at its end
        uint32_t firstFlow;         // F<n>
        int32_t storeType;
        int32_t firstStoreCode;
    };
    // The digital inputs, counters, their period readings and flows of such
    // a device, numbered from 1.
    void addPulseCounterVariables(const PulseCounterCodes& codes);
    // addVariable for a flow variable.
    XCVSVariableFlow* addFlowVariable(uint32_t code, const wchar_t* name, const char* description,
                                      int32_t type, int32_t aggregation, int32_t unit, int32_t unitsFactor,
                                      int32_t decimals, int32_t stdType, int32_t stdCode);
    XCVSVariableFlow* addFlowVariableImpl(const wchar_t* name, uint32_t code, const char* description,
                                          int32_t type, int32_t aggregation, int32_t unit,
                                          int32_t unitsFactor, int32_t decimals, int32_t stdType,
                                          int32_t stdCode);
    // A transparent variable wrapping nothing yet; no informations.
    XCVSVariableTransparent* addTransparentVariable(uint32_t code, const wchar_t* name);
    // A remote-engine variable, made like addVariable.
    XCVSVariable* addRemoteVariable(uint32_t code, const wchar_t* name, const char* description, int32_t type,
                                    int32_t aggregation, int32_t unit, int32_t unitsFactor, int32_t decimals,
                                    int32_t stdType, int32_t stdCode);
    XCVSVariable* addRemoteVariableByName(const wchar_t* name, uint32_t code, const char* description,
                                          int32_t type, int32_t aggregation, int32_t unit,
                                          int32_t unitsFactor, int32_t decimals, int32_t stdType,
                                          int32_t stdCode);
    // Deletes the variable; false when absent.
    bool removeVariable(uint32_t code);
    bool removeVariableByName(const wchar_t* name);

    // ---- lookups ----

    XCVSVariable* getVariable(uint32_t code) const;
    XCVSVariable* findVariable(uint32_t code) const { return getVariable(code); }
    bool containsCode(uint32_t code) const;
    // The end position when absent.
    CodeMap::iterator find(uint32_t code);
    CodeMap::const_iterator findConst(uint32_t code) const;
    XCVSVariable* findVariableByName(const wchar_t* name) const;
    bool hasVariableName(const wchar_t* name) const;
    // A null name gives the end position.
    NameMap::iterator findByName(const wchar_t* name);
    NameMap::const_iterator findByNameConst(const wchar_t* name) const;
    // The first variable in ascending code stored under stdCode; null for
    // 313 and when none is.
    XCVSVariable* findByStdCode(int32_t stdCode) const;
    size_t variableCount() const { return m_byCode.size(); }

    // ---- walking ----

    CodeMap::iterator begin() { return m_byCode.begin(); }
    CodeMap::iterator end() { return m_byCode.end(); }
    CodeMap::const_iterator begin() const { return m_byCode.begin(); }
    CodeMap::const_iterator end() const { return m_byCode.end(); }
    CodeMap::iterator codeMapBegin() { return m_byCode.begin(); }
    CodeMap::iterator codeMapEnd() { return m_byCode.end(); }
    NameMap::iterator nameMapBegin() { return m_byName.begin(); }
    NameMap::iterator nameMapEnd() { return m_byName.end(); }
    NameMap::const_iterator nameMapBegin() const { return m_byName.begin(); }
    NameMap::const_iterator nameMapEnd() const { return m_byName.end(); }
    // A stamp of the names the table holds: a new one, unique in the
    // process, after every insertion, removal or clearing, so that a list
    // of the names made under one stamp holds while the stamp does. Read
    // from any thread.
    uint64_t nameStamp() const { return m_nameStamp.load(); }
    // A stamp no table has given yet, for lists of names made of several
    // tables.
    static uint64_t newNameStamp();

    // ---- whole-table operations ----

    // The state variables of an event mirrored by a virtual driver: CACT
    // (code 2), CDIS (3) and CTIM (5, seconds with 3 decimals), and for an
    // event that waits for acknowledgement CACK (4). True.
    bool addEventStateVariables();
    bool addEventAckVariable();

    // Every non-transparent variable with value information gets its value
    // information's units factor and decimals as explicit display format.
    void applyDisplayFormats();
    // Disables (or enables) every variable of a structured-code family.
    void setFamilyDisabled(int32_t family, bool disable);
    // Adds a rollover entry to every incremental variable (of one family).
    void addIncrementalRollover(double maximum, double factor, bool append);
    void addIncrementalRolloverForFamily(int32_t family, double maximum, double factor, bool append);
    // setValueDouble on the structured code of the fields (contract and
    // sample 0); false when absent.
    bool setValueDoubleByFields(double value, int32_t family, int32_t valueType, int32_t phase,
                                int32_t balance, int32_t tariff, int32_t cardinal);
    bool setValueDoubleByFieldsAlt(int32_t family, int32_t cardinal, double value, int32_t valueType,
                                   int32_t phase, int32_t balance, int32_t tariff);

    // Every (store type, store code) pair with a store code of 0 or more that
    // two or more variables share, in ascending pair order. Stored values of
    // such variables land in one column of the periodic data file.
    std::vector<SharedStorePair> findSharedStorePairs() const;
    // Logs one warning per shared pair, naming the variables; gives the
    // number of pairs.
    size_t warnSharedStorePairs() const;

    // ---- builders of standard variables ----

    // Adds one variable of the standard electrical builders.
    void addFromDescriptor(const StandardVariableDescriptor& descriptor);
    // Direct current and voltage per phase 1 to 3 of the phase flags.
    void addDCCurrentVariables(int32_t phaseFlags, int32_t decimals, bool store);
    void addDCVoltageVariables(int32_t phaseFlags, int32_t decimals, bool store);

    // Event-quality counters per phase 1 to 3 of the phase flags.
    void addPhaseVariables(int32_t family, const wchar_t* prefix, int32_t textId, int32_t phaseFlags,
                           int32_t decimals, bool store, int32_t stdCodeBase);
    void addTcevqVariables(int32_t phaseFlags, int32_t decimals, bool store);
    void addIcevqVariables(int32_t phaseFlags, int32_t decimals, bool store);
    void addScevqVariables(int32_t phaseFlags, int32_t decimals, bool store);
    void addOcevqVariables(int32_t phaseFlags, int32_t decimals, bool store);

    // One DOUBLE variable of a family (code field family only).
    void addFamilyVariable(int32_t family, const wchar_t* name, int32_t textId1, int32_t textId2,
                           int32_t decimals, bool store, int32_t stdCode);
    void addHaimVariable(int32_t decimals, bool store);
    void addIaimVariable(int32_t decimals, bool store);
    void addDaimVariable(int32_t decimals, bool store);
    void addHvimVariable(int32_t decimals, bool store);
    void addIvimVariable(int32_t decimals, bool store);
    void addDvimVariable(int32_t decimals, bool store);

    // Pulse outputs DOP<first> to DOP<last>, writable, as remote variables
    // when remote is set.
    void addDOPVariables(int32_t first, int32_t last, bool remote);
    // The engine-events marker variable "TENGINEEVENTS" unless its code is
    // present.
    void addEngineEventsVariable();

protected:
    // How every builder adds a variable: addVariable without store
    // information, then the display format made explicit from the value
    // information. Null when the table refuses it.
    XCVSVariable* addBuiltVariable(uint32_t code, const wchar_t* name, const char* description, int32_t type,
                                   int32_t aggregation, int32_t unit, int32_t unitsFactor, int32_t decimals);
    // addBuiltVariable, then the flags of a plain member of a family: stored,
    // the store information (stdType, stdCode) and {2, 4, 5, 6}; not stored,
    // {2, 4}; with forceable also bit 3.
    XCVSVariable* addStandardVariable(uint32_t code, const wchar_t* name, const char* description,
                                      int32_t type, int32_t aggregation, int32_t unit, int32_t unitsFactor,
                                      int32_t decimals, bool store, int32_t stdType, int32_t stdCode,
                                      bool forceable = false);

private:
    struct PhaseGroup;
    void addPhaseGroup(const PhaseGroup& group, int32_t phaseFlags, int32_t decimals, bool store);
    // Inserts a new variable; deletes it and gives null when refused.
    XCVSVariable* insertOrDelete(XCVSVariable* variable);
    // Fills the informations of a new variable as addVariable does, then
    // insertOrDelete.
    XCVSVariable* completeAndInsert(XCVSVariable* variable, const char* description, int32_t type,
                                    int32_t aggregation, int32_t unit, int32_t unitsFactor, int32_t decimals,
                                    int32_t stdType, int32_t stdCode);
    void deleteAll();

    NameMap m_byName;
    CodeMap m_byCode;
    std::atomic<uint64_t> m_nameStamp;
    // The same entries hashed.
    VariableLookupIndex m_index;
};
