/*
 * Holds the variables of one driver and owns them: they are freed on removal, on clearing and with
 * the table. The same pointers sit in a sequence sorted by code, a sequence sorted by name and a
 * lookup index, and every insertion or removal must change all three and renew the name stamp. The
 * add functions build a variable, give it its value, use and store information, and pass it to
 * insertVariable, which refuses a code or name already held. Builders further down derive codes,
 * names, texts and store codes for whole groups of variables. Pointers handed out by the table die
 * when their variable is removed, cleared or rebuilt.
 */
#include "model/tables/XCDriverVars.h"

#include <algorithm>

#include <cfloat>
#include <map>
#include <utility>

#include "foundation/sys/logMessage.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/StandardVariableDescriptor.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"
#include "model/variables/XCVSVariableIncremental.h"
#include "model/variables/XCVSVariableRemote.h"
#include "model/variables/XCVSVariableTransparent.h"

namespace {

// Value of getKind() by which the rollover functions pick their candidates.
const int32_t kKindIncremental = 11;

// The store code findByStdCode never answers for.
const int32_t kUnsearchableStdCode = 313;

// Compares an entry with a bare code, so std::lower_bound can search without building a pair. The
// order must be the one used when inserting, or the binary searches miss entries.
struct CodeEntryLess {
    bool operator()(const std::pair<uint32_t, XCVSVariable*>& entry, uint32_t code) const {
        return entry.first < code;
    }
};

// Orders names by wcscmp, so case matters: "VI1" and "vi1" are two different names here. Neither
// side may be null.
struct NameEntryLess {
    bool operator()(const std::pair<XCWString, XCVSVariable*>& entry, const wchar_t* name) const {
        return std::wcscmp(entry.first.data(), name) < 0;
    }
};

// Binary search that answers end() unless the code matches exactly; lower_bound alone would give
// the next higher code. As a template it serves both the const and the non-const lookups.
template <typename Map> auto codePosition(Map& map, uint32_t code) -> decltype(map.begin()) {
    auto it = std::lower_bound(map.begin(), map.end(), code, CodeEntryLess());
    return it != map.end() && it->first == code ? it : map.end();
}

// Same search by name. The name must not be null, which findByName and findByNameConst check
// before calling.
template <typename Map> auto namePosition(Map& map, const wchar_t* name) -> decltype(map.begin()) {
    auto it = std::lower_bound(map.begin(), map.end(), name, NameEntryLess());
    return it != map.end() && std::wcscmp(it->first.data(), name) == 0 ? it : map.end();
}

} // namespace

namespace {
// Shared by all tables of the process and atomic, so tables filled on different threads still draw
// different stamps.
std::atomic<uint64_t> g_lastNameStamp{0};
} // namespace

// fetch_add returns the old value, so the first stamp is 1 and 0 is left free. Since the counter
// is shared, a stamp identifies both a table and a state of its contents.
uint64_t XCDriverVars::newNameStamp() {
    return g_lastNameStamp.fetch_add(1) + 1;
}

XCDriverVars::XCDriverVars() : m_nameStamp(newNameStamp()) {}

XCDriverVars::~XCDriverVars() {
    deleteAll();
}

// Only m_byCode is walked for deletion, because the other two structures hold the same pointers
// and a second walk would free them twice. Until the clears below have run, all three hold
// dangling pointers, so no lookup may come in between.
void XCDriverVars::deleteAll() {
    for (auto& entry : m_byCode)
        delete entry.second;
    m_index.clear();
    m_byCode.clear();
    m_byName.clear();
    m_nameStamp.store(newNameStamp());
}

// ---- filling ----

bool XCDriverVars::insertVariable(XCVSVariable* variable) {
    // On false the variable still belongs to the caller, who must delete it; on true the table
    // owns it. insertOrDelete wraps this rule for the add functions.
    if (!variable)
        return false;
    // The name is tried first, so when name and code clash with two different variables, the
    // warning reports the one holding the name. The message shows the variable already in the
    // table, not the refused one.
    const XCVSVariable* holder = m_index.findName(variable->getName().data());
    if (!holder)
        holder = m_index.findCode(variable->getCode());
    if (holder) {
        logMessage(LogWarning,
                   L"Variable to be added named '%ls' (id %08X) already exists in current driver!",
                   holder->getName().data(), holder->getCode());
        return false;
    }
    const wchar_t* name = variable->getName().data();
    // Inserting at the lower_bound position keeps the sequence sorted without a later sort. The
    // duplicate check above guarantees that no equal key is there.
    m_byName.emplace(std::lower_bound(m_byName.begin(), m_byName.end(), name, NameEntryLess()),
                     XCWString(name, false), variable);
    m_byCode.emplace(std::lower_bound(m_byCode.begin(), m_byCode.end(), variable->getCode(), CodeEntryLess()),
                     variable->getCode(), variable);
    m_index.insert(variable->getCode(), name, variable);
    // Renewed after the contents change, so a stamp noted earlier no longer matches this table.
    m_nameStamp.store(newNameStamp());
    return true;
}

// Takes ownership in every case: the result is either the same object, now held by the table, or
// null with the object already freed. Callers must go on with the result and not with the pointer
// they passed.
XCVSVariable* XCDriverVars::insertOrDelete(XCVSVariable* variable) {
    if (insertVariable(variable))
        return variable;
    delete variable;
    return nullptr;
}

XCVSVariable* XCDriverVars::completeAndInsert(XCVSVariable* variable, const char* description, int32_t type,
                                              int32_t aggregation, int32_t unit, int32_t unitsFactor,
                                              int32_t decimals, int32_t stdType, int32_t stdCode) {
    // All information is attached before the insertion, so the variable is complete once lookups
    // can find it.
    variable->createValueInfo(type, aggregation, unit, unitsFactor, decimals, XCVSFlagSet());
    // -500 and 500 mean "no display format of its own": getVariableInfo then reports the units
    // factor and decimals of the value instead.
    variable->setUseInfo(description, XCVSFlagSet(), -500, 500);
    // With kNotStored no store record is made at all and stdCode is ignored, so findByStdCode and
    // findSharedStorePairs pass over the variable.
    if (stdType != kNotStored)
        variable->setStoreInfo(stdType, stdCode);
    return insertOrDelete(variable);
}

XCVSVariable* XCDriverVars::addVariable(uint32_t code, const wchar_t* name, const char* description,
                                        int32_t type, int32_t aggregation, int32_t unit, int32_t unitsFactor,
                                        int32_t decimals, int32_t stdType, int32_t stdCode) {
    return completeAndInsert(new XCVSVariable(name, code, nullptr), description, type, aggregation, unit,
                             unitsFactor, decimals, stdType, stdCode);
}

// Differs from addVariable only in taking the name before the code.
XCVSVariable* XCDriverVars::addVariableImpl(const wchar_t* name, uint32_t code, const char* description,
                                            int32_t type, int32_t aggregation, int32_t unit,
                                            int32_t unitsFactor, int32_t decimals, int32_t stdType,
                                            int32_t stdCode) {
    return addVariable(code, name, description, type, aggregation, unit, unitsFactor, decimals, stdType,
                       stdCode);
}

XCVSVariableFlow* XCDriverVars::addFlowVariable(uint32_t code, const wchar_t* name, const char* description,
                                                int32_t type, int32_t aggregation, int32_t unit,
                                                int32_t unitsFactor, int32_t decimals, int32_t stdType,
                                                int32_t stdCode) {
    // The static_cast holds because completeAndInsert returns the very object built here, or null.
    return static_cast<XCVSVariableFlow*>(completeAndInsert(new XCVSVariableFlow(name, code, nullptr),
                                                            description, type, aggregation, unit, unitsFactor,
                                                            decimals, stdType, stdCode));
}

XCVSVariableFlow* XCDriverVars::addFlowVariableImpl(const wchar_t* name, uint32_t code,
                                                    const char* description, int32_t type,
                                                    int32_t aggregation, int32_t unit, int32_t unitsFactor,
                                                    int32_t decimals, int32_t stdType, int32_t stdCode) {
    return addFlowVariable(code, name, description, type, aggregation, unit, unitsFactor, decimals, stdType,
                           stdCode);
}

// Gets no value, use or store information here, unlike the other add functions, so code walking
// the table must test those records for null.
XCVSVariableTransparent* XCDriverVars::addTransparentVariable(uint32_t code, const wchar_t* name) {
    return static_cast<XCVSVariableTransparent*>(
        insertOrDelete(new XCVSVariableTransparent(name, code, nullptr)));
}

XCVSVariable* XCDriverVars::addRemoteVariable(uint32_t code, const wchar_t* name, const char* description,
                                              int32_t type, int32_t aggregation, int32_t unit,
                                              int32_t unitsFactor, int32_t decimals, int32_t stdType,
                                              int32_t stdCode) {
    return completeAndInsert(new XCVSVariableRemote(name, code, nullptr), description, type, aggregation,
                             unit, unitsFactor, decimals, stdType, stdCode);
}

XCVSVariable* XCDriverVars::addRemoteVariableByName(const wchar_t* name, uint32_t code,
                                                    const char* description, int32_t type,
                                                    int32_t aggregation, int32_t unit, int32_t unitsFactor,
                                                    int32_t decimals, int32_t stdType, int32_t stdCode) {
    return addRemoteVariable(code, name, description, type, aggregation, unit, unitsFactor, decimals, stdType,
                             stdCode);
}

bool XCDriverVars::removeVariable(uint32_t code) {
    auto byCode = codePosition(m_byCode, code);
    if (byCode == m_byCode.end())
        return false;
    // The pointer is taken before the erasures because they invalidate the iterators. The variable
    // itself is deleted last, since its name is still needed to find the name entry.
    XCVSVariable* variable = byCode->second;
    auto byName = namePosition(m_byName, variable->getName().data());
    // The index entry goes first, while the key text in m_byName still exists; null is passed when
    // the name sequence has no such entry.
    m_index.erase(code, byName != m_byName.end() ? byName->first.data() : nullptr);
    if (byName != m_byName.end())
        m_byName.erase(byName);
    m_byCode.erase(byCode);
    m_nameStamp.store(newNameStamp());
    delete variable;
    return true;
}

bool XCDriverVars::removeVariableByName(const wchar_t* name) {
    auto byName = findByName(name);
    if (byName == m_byName.end())
        return false;
    // The name argument is not read after the search, so it may even be the text of the variable
    // being deleted.
    XCVSVariable* variable = byName->second;
    m_index.erase(variable->getCode(), byName->first.data());
    auto byCode = codePosition(m_byCode, variable->getCode());
    if (byCode != m_byCode.end())
        m_byCode.erase(byCode);
    m_byName.erase(byName);
    m_nameStamp.store(newNameStamp());
    delete variable;
    return true;
}

// With all false, the variables under kCodeName and kCodeDescription survive as the same objects,
// with their values; everything else is freed.
bool XCDriverVars::clear(bool all) {
    if (all) {
        deleteAll();
        return true;
    }
    XCVSVariable* kept[2] = {nullptr, nullptr};
    const uint32_t keptCodes[2] = {kCodeName, kCodeDescription};
    for (int i = 0; i < 2; ++i) {
        auto it = codePosition(m_byCode, keptCodes[i]);
        if (it != m_byCode.end()) {
            kept[i] = it->second;
            // Taking the entry out of m_byCode is what saves the variable, because deleteAll frees
            // only what it finds there. The name sequence and the index may still list it, as
            // deleteAll empties them before the reinsertion.
            m_byCode.erase(it);
        }
    }
    deleteAll();
    // Goes through insertVariable so that all three structures are filled again. The table is
    // empty at this point, so the kept variables can clash only with each other.
    for (XCVSVariable* variable : kept)
        if (variable)
            insertVariable(variable);
    return true;
}

// Clearing must come first: createVariables as defined here skips codes already held, so it would
// leave old variables in place. The kept name and description are skipped in that way and keep
// their values.
bool XCDriverVars::rebuild() {
    clear(false);
    return createVariables();
}

// ---- lookups ----

XCVSVariable* XCDriverVars::getVariable(uint32_t code) const {
    // Answers from the index, not from the sorted sequence, which is why each change of the table
    // must update both.
    return m_index.findCode(code);
}

bool XCDriverVars::containsCode(uint32_t code) const {
    return m_index.findCode(code) != nullptr;
}

XCDriverVars::CodeMap::iterator XCDriverVars::find(uint32_t code) {
    return codePosition(m_byCode, code);
}

XCDriverVars::CodeMap::const_iterator XCDriverVars::findConst(uint32_t code) const {
    return codePosition(m_byCode, code);
}

XCDriverVars::NameMap::iterator XCDriverVars::findByName(const wchar_t* name) {
    // wcscmp cannot take a null pointer, so a null name is answered here as "not found".
    return name ? namePosition(m_byName, name) : m_byName.end();
}

XCDriverVars::NameMap::const_iterator XCDriverVars::findByNameConst(const wchar_t* name) const {
    return name ? namePosition(m_byName, name) : m_byName.end();
}

XCVSVariable* XCDriverVars::findVariableByName(const wchar_t* name) const {
    return m_index.findName(name);
}

bool XCDriverVars::hasVariableName(const wchar_t* name) const {
    return m_index.findName(name) != nullptr;
}

// Walks the whole table, since nothing is sorted by store code. Only the store code is compared,
// not the store type, and when several variables share it the one with the lowest variable code is
// returned.
XCVSVariable* XCDriverVars::findByStdCode(int32_t stdCode) const {
    if (stdCode == kUnsearchableStdCode)
        return nullptr;
    for (const auto& entry : m_byCode) {
        const XCVSStoreInfo* store = entry.second->getStoreInfo();
        if (store && store->getStoreCode() == stdCode)
            return entry.second;
    }
    return nullptr;
}

// ---- information records ----

bool XCDriverVars::getVariableInfo(uint32_t code, VariableInfo& info) {
    XCVSVariable* variable = getVariable(code);
    // An unknown code returns before info is touched, so the caller's record keeps its former
    // contents.
    if (!variable)
        return false;
    info.name = variable->getName().data();
    info.kind = variable->getKind();
    if (const XCVSValueInfo* value = variable->getValueInfoConst()) {
        info.type = value->getType();
        info.aggregation = value->getAggregation();
        info.unit = value->getUnits();
        info.unitsFactor = value->getUnitsFactor();
        info.decimals = value->getDecimals();
        info.flags = value->getFlags();
    } else {
        info.type = 0;
        info.aggregation = 0;
        info.unit = 0;
        info.unitsFactor = 500;
        info.decimals = 0;
        info.flags.reset();
    }
    if (const XCVSUseInfo* use = variable->getUseInfoConst()) {
        info.description = use->getText().data();
        const int32_t factor = use->getDisplayUnitsFactor();
        const int32_t decimals = use->getDisplayDecimals();
        // Each field has its own "inherit" mark, -500 for the factor and 500 for the decimals. A
        // variable with factor 3, 1 decimal and the marks set by completeAndInsert is reported
        // with display factor 3 and 1 display decimal.
        info.displayUnitsFactor = factor == -500 ? info.unitsFactor : factor;
        info.displayDecimals = decimals == 500 ? info.decimals : decimals;
        // Flags are merged, not replaced: the result is the union of the value's flags and the use
        // flags.
        info.flags |= use->getFlags();
    } else {
        info.description = nullptr;
        info.displayUnitsFactor = info.unitsFactor;
        info.displayDecimals = info.decimals;
    }
    return true;
}

namespace {

// The two lists run in parallel, the text at a position naming the value at the same position, so
// they must grow together.
void addEnumEntry(VariableInfo& info, int32_t textId, int32_t value) {
    info.enumTexts.push_back(XCString(TextDescription().id(textId).c_str()));
    info.enumValues.push_back(value);
}

// Overwrites only the types it knows and relies on the caller having set the open range, 0 to
// DBL_MAX, beforehand. A text or date therefore keeps a minimum of 0, not a negative one.
void setTypeRange(VariableInfo& info) {
    switch (info.type) {
    case XCVSValue::TypeLONG:
    case XCVSValue::TypeINT:
        info.minimum = -2147483648.0;
        info.maximum = 2147483647.0;
        break;
    case XCVSValue::TypeULONG:
    case XCVSValue::TypeUINT:
        info.minimum = 0.0;
        info.maximum = 4294967295.0;
        break;
    case XCVSValue::TypeBYTE:
        info.minimum = 0.0;
        info.maximum = 255.0;
        break;
    case XCVSValue::TypeWORD:
        info.minimum = 0.0;
        info.maximum = 65535.0;
        break;
    case XCVSValue::TypeFLOAT:
        info.minimum = -3.4028234663852886e38;
        info.maximum = 3.4028234663852886e38;
        break;
    case XCVSValue::TypeDOUBLE:
        info.minimum = -DBL_MAX;
        info.maximum = DBL_MAX;
        break;
    default: // texts and dates keep the open range
        break;
    }
}

} // namespace

bool XCDriverVars::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!getVariableInfo(code, info))
        return false;
    // The record may be reused from an earlier call, so the lists are emptied before any entry is
    // added.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.maximum = DBL_MAX;
    info.minimum = 0.0;
    info.freeRange = 1;
    // Only a structured code carries a family, so a plain code returns here with the open range
    // and freeRange still 1.
    if (!isStructuredCode(code))
        return true;
    switch (variableCodeFamily(code)) {
    // Two named values are offered, text 607 for 0 and text 608 for 1. The numeric range stays
    // open and freeRange stays 1.
    case FamilyDigitalOutput:
        addEnumEntry(info, 607, 0);
        addEnumEntry(info, 608, 1);
        break;
    case FamilyReset:
        addEnumEntry(info, 24544, 1);
        break;
    case FamilyRatioCost:
    case FamilyRatioKgCO2:
        info.maximum = 1.9999;
        info.minimum = 0.0;
        break;
    default:
        // freeRange drops to 0 only on this path, where the limits come from the value type. The
        // families handled above keep it at 1, even the ratios with their limits of 0 and 1.9999.
        info.freeRange = 0;
        setTypeRange(info);
        break;
    }
    return true;
}

// ---- whole-table operations ----

namespace {

// One event-state variable: a byte with differential aggregation, not
// stored, flags 5 and 6, shown with the row's decimals.
void addEventStateRow(XCDriverVars& table, uint32_t code, const wchar_t* name, int32_t textId, int32_t unit,
                      int32_t decimals) {
    XCVSVariable* variable =
        table.addVariable(code, name, TextDescription().id(textId).c_str(), XCVSValue::TypeBYTE, 8, unit, 0,
                          decimals, XCDriverVars::kNotStored, -1);
    // Null means that the code or name was already taken and the new variable has been freed, so
    // there is nothing to flag.
    if (variable == nullptr)
        return;
    // The -1 ends the list of flag numbers and must stay last.
    variable->setFlagBits(5, 6, -1);
    variable->setDisplayFormat(0, decimals);
}

} // namespace

// Answers true even if a row was refused as a duplicate. Code 4 is left out of the run because
// addEventAckVariable adds it separately.
bool XCDriverVars::addEventStateVariables() {
    addEventStateRow(*this, 2, L"CACT", 34100, 0, 0);
    addEventStateRow(*this, 3, L"CDIS", 34101, 0, 0);
    addEventStateRow(*this, 5, L"CTIM", 34103, 16, 3);
    return true;
}

bool XCDriverVars::addEventAckVariable() {
    addEventStateRow(*this, 4, L"CACK", 34102, 0, 0);
    return true;
}

// Copies the value's own factor and decimals into the display format, overwriting one set earlier.
// Transparent variables are skipped, as are those without value information.
void XCDriverVars::applyDisplayFormats() {
    for (auto& entry : m_byCode) {
        XCVSVariable* variable = entry.second;
        if (variable->isTransparent())
            continue;
        if (const XCVSValueInfo* value = variable->getValueInfoConst())
            variable->setDisplayFormat(value->getUnitsFactor(), value->getDecimals());
    }
}

void XCDriverVars::setFamilyDisabled(int32_t family, bool disable) {
    // Note the inversion: disable true switches the family's variables off, and false switches all
    // of them on again, including any disabled one by one.
    for (auto& entry : m_byCode)
        if (variableCodeFamily(entry.first) == family)
            entry.second->setEnabled(!disable);
}

void XCDriverVars::addIncrementalRollover(double maximum, double factor, bool append) {
    for (auto& entry : m_byCode) {
        if (entry.second->getKind() != kKindIncremental)
            continue;
        // A transparent variable reports the kind of what it wraps; only a
        // real incremental variable keeps rollover entries.
        if (auto* incremental = dynamic_cast<XCVSVariableIncremental*>(entry.second))
            incremental->addRollover(maximum, factor, append);
    }
}

void XCDriverVars::addIncrementalRolloverForFamily(int32_t family, double maximum, double factor,
                                                   bool append) {
    for (auto& entry : m_byCode) {
        if (variableCodeFamily(entry.first) != family || entry.second->getKind() != kKindIncremental)
            continue;
        // The cast is tested for the same reason as in addIncrementalRollover: the kind alone does
        // not prove the class.
        if (auto* incremental = dynamic_cast<XCVSVariableIncremental*>(entry.second))
            incremental->addRollover(maximum, factor, append);
    }
}

// The fields are packed in another order than the parameters come in, with zeros for the two
// fields not offered here. If no variable has exactly the resulting code, nothing is set and the
// answer is false.
bool XCDriverVars::setValueDoubleByFields(double value, int32_t family, int32_t valueType, int32_t phase,
                                          int32_t balance, int32_t tariff, int32_t cardinal) {
    XCVSVariable* variable =
        getVariable(packStructuredCode(valueType, phase, tariff, 0, balance, 0, cardinal, family));
    return variable ? variable->setValueDouble(value) : false;
}

// Same operation with another argument order. Integers and doubles convert implicitly, so a call
// written in the order of the other function can still compile and address the wrong variable.
bool XCDriverVars::setValueDoubleByFieldsAlt(int32_t family, int32_t cardinal, double value,
                                             int32_t valueType, int32_t phase, int32_t balance,
                                             int32_t tariff) {
    return setValueDoubleByFields(value, family, valueType, phase, balance, tariff, cardinal);
}

std::vector<XCDriverVars::SharedStorePair> XCDriverVars::findSharedStorePairs() const {
    // Grouping by store type and store code together matters: the same code under two store types
    // is no clash. The map also fixes the order of the result, by type and then by code, and each
    // list of codes is ascending because m_byCode is.
    std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>> byPair;
    for (const auto& entry : m_byCode) {
        const XCVSStoreInfo* store = entry.second->getStoreInfo();
        // A negative code such as -1 names no column, so variables that merely have a store type,
        // like those of addDOPVariables, are not reported as sharing.
        if (store && store->getStoreCode() >= 0)
            byPair[std::make_pair(store->getStoreType(), store->getStoreCode())].push_back(entry.first);
    }
    std::vector<SharedStorePair> shared;
    // The code lists are moved out because byPair is discarded right after.
    for (auto& pair : byPair)
        if (pair.second.size() > 1)
            shared.push_back(SharedStorePair{pair.first.first, pair.first.second, std::move(pair.second)});
    return shared;
}

// Returns the number of shared pairs, not of variables: three variables on one column count as 1.
size_t XCDriverVars::warnSharedStorePairs() const {
    const std::vector<SharedStorePair> shared = findSharedStorePairs();
    for (const SharedStorePair& pair : shared) {
        XCWString names;
        for (uint32_t code : pair.codes) {
            if (!names.isEmpty())
                names.appendChars(L", ");
            // The result of getVariable is used unchecked, because the codes were just read from
            // this table and the index holds the same ones.
            names.append(getVariable(code)->getName());
        }
        logMessage(LogWarning, L"Variables %ls share the stored column (store type %04X, store code %d)!",
                   names.data(), static_cast<uint32_t>(pair.storeType), pair.storeCode);
    }
    return shared.size();
}

// ---- the standard variables of every driver ----

namespace {

struct StandardRow {
    const wchar_t* name;
    uint32_t code;
    int32_t type;
    int32_t unit;
    int32_t textId; // 0: no description, the name stands in
    bool report;    // flag 5 as well
};

// The first two rows are the ones clear(false) preserves. The last two have no text id, so their
// use information gets a null description.
const StandardRow kStandardRows[] = {
    {L"NAME", kCodeName, XCVSValue::TypeWCHAR, 0, 355, true},
    {L"DESCRIPTION", kCodeDescription, XCVSValue::TypeWCHAR, 0, 284, true},
    {L"VDTTM", kCodeLastReadingTime, XCVSValue::TypeDATE, 13, 0, false},
    {L"STATUS", kCodeStatus, XCVSValue::TypeWORD, 0, 0, false},
};

// A new driver reports this status until its first poll.
const int32_t kInitialStatus = 4;

} // namespace

bool XCDriverVars::createVariables() {
    for (const StandardRow& row : kStandardRows) {
        // Lets the function run on a table that is already partly filled, as after clear(false),
        // without the duplicate warning insertVariable would log.
        if (containsCode(row.code))
            continue;
        // Built by hand and not through addVariable, because these rows need use flags and a fixed
        // display format of 0 and 0 in place of the inherit marks.
        XCVSVariable* variable = new XCVSVariable(row.name, row.code, nullptr);
        variable->createValueInfo(row.type, AggregationLast, row.unit, 0, 0, XCVSFlagSet());
        // Declared outside the condition so that its text is still alive when setUseInfo reads it.
        TextDescription description;
        if (row.textId != 0)
            description.id(row.textId);
        XCVSFlagSet useFlags;
        useFlags.set(2).set(4);
        variable->setUseInfo(row.textId != 0 ? description.c_str() : nullptr, useFlags, 0, 0);
        if (row.code == kCodeStatus)
            variable->setValueInt(kInitialStatus);
        // The code was checked above, so a refusal here means another variable already has the
        // name. The object is freed by then and its flags must not be set.
        if (!insertOrDelete(variable))
            continue;
        if (row.report)
            setFlagList(*variable, {2, 4, 5});
        else
            setFlagList(*variable, {2, 4});
    }
    return true;
}

XCVSVariable* XCDriverVars::addBuiltVariable(uint32_t code, const wchar_t* name, const char* description,
                                             int32_t type, int32_t aggregation, int32_t unit,
                                             int32_t unitsFactor, int32_t decimals) {
    // Inserted without store information; a caller that wants it stored adds that afterwards, as
    // addStandardVariable does through setBuiltFlags.
    XCVSVariable* variable =
        addVariable(code, name, description, type, aggregation, unit, unitsFactor, decimals, kNotStored, -1);
    if (variable) {
        const XCVSValueInfo* value = variable->getValueInfoConst();
        variable->setDisplayFormat(value->getUnitsFactor(), value->getDecimals());
    }
    return variable;
}

XCVSVariable* XCDriverVars::addStandardVariable(uint32_t code, const wchar_t* name, const char* description,
                                                int32_t type, int32_t aggregation, int32_t unit,
                                                int32_t unitsFactor, int32_t decimals, bool store,
                                                int32_t stdType, int32_t stdCode, bool forceable) {
    XCVSVariable* variable =
        addBuiltVariable(code, name, description, type, aggregation, unit, unitsFactor, decimals);
    // The store arguments are used only here, so a variable refused as a duplicate has no further
    // effect.
    if (variable)
        setBuiltFlags(*variable, store, stdType, stdCode, forceable);
    return variable;
}

void XCDriverVars::addFromDescriptor(const StandardVariableDescriptor& d) {
    // The descriptor's valueType goes only into the packed code; the value itself is a double for
    // every descriptor.
    addStandardVariable(packVariableCode(1, d.valueType, d.phase, 0, 0, d.balance, 0, 0, d.family), d.name,
                        d.description.data(), XCVSValue::TypeDOUBLE, d.aggregation, d.unit, d.unitsFactor,
                        d.decimals, d.store, d.stdType, d.stdCode);
}

// One variable per phase 1 to 3 of the phase flags: prefix and phase digit,
// description the text id, the separator and the phase word.
struct XCDriverVars::PhaseGroup {
    const wchar_t* prefix;
    int32_t family;
    int32_t textId;
    // Stands between the text and the phase word; empty when the two should run together.
    const char* separator;
    int32_t aggregation;
    int32_t unit;
    int32_t stdType;
    // Store code of phase 1; each further phase adds stdCodeStep.
    int32_t stdCodeBase;
    int32_t stdCodeStep;
};

void XCDriverVars::addPhaseGroup(const PhaseGroup& group, int32_t phaseFlags, int32_t decimals, bool store) {
    for (int32_t phase = 1; phase <= 3; ++phase) {
        // Bit n stands for phase n, so bit 0 is unused and 14 selects all three phases. For the
        // "DCA" group, flags of 10 (bits 1 and 3) add DCA1 with store code 2199 and DCA3 with 2199
        // + 100 * 2 = 2399.
        if (!(phaseFlags & (1 << phase)))
            continue;
        TextDescription description;
        description.id(group.textId).text(group.separator).text(phaseSuffix(phase));
        addStandardVariable(packStructuredCode(0, phase, 0, 0, 0, 0, 0, group.family),
                            VariableName(L"%ls%d", group.prefix, phase), description.c_str(),
                            XCVSValue::TypeDOUBLE, group.aggregation, group.unit, 0, decimals, store,
                            group.stdType, group.stdCodeBase + group.stdCodeStep * (phase - 1));
    }
}

void XCDriverVars::addDCCurrentVariables(int32_t phaseFlags, int32_t decimals, bool store) {
    addPhaseGroup({L"DCA", FamilyDCCurrent, 36405, " ", AggregationAverage, 2, StoreIO, 2199, 100},
                  phaseFlags, decimals, store);
}

void XCDriverVars::addDCVoltageVariables(int32_t phaseFlags, int32_t decimals, bool store) {
    // The base is one below that of the currents and the step is the same, so 2198, 2298 and 2398
    // never meet 2199, 2299 and 2399 under the shared store type.
    addPhaseGroup({L"DCV", FamilyDCVoltage, 36404, " ", AggregationAverage, 1, StoreIO, 2198, 100},
                  phaseFlags, decimals, store);
}

// ---- event-quality counters and indicators ----

void XCDriverVars::addPhaseVariables(int32_t family, const wchar_t* prefix, int32_t textId,
                                     int32_t phaseFlags, int32_t decimals, bool store, int32_t stdCodeBase) {
    // With a step of 50, a base of 2597 gives 2597, 2647 and 2697. The four callers below use
    // bases 2594 to 2597, close enough together that their phases do not overlap.
    addPhaseGroup({prefix, family, textId, "", AggregationLast, 0, StoreQuality, stdCodeBase, 50}, phaseFlags,
                  decimals, store);
}

void XCDriverVars::addTcevqVariables(int32_t phaseFlags, int32_t decimals, bool store) {
    addPhaseVariables(98, L"TCEVQ", 39803, phaseFlags, decimals, store, 2597);
}

void XCDriverVars::addIcevqVariables(int32_t phaseFlags, int32_t decimals, bool store) {
    addPhaseVariables(97, L"ICEVQ", 39802, phaseFlags, decimals, store, 2596);
}

void XCDriverVars::addScevqVariables(int32_t phaseFlags, int32_t decimals, bool store) {
    addPhaseVariables(96, L"SCEVQ", 39801, phaseFlags, decimals, store, 2595);
}

void XCDriverVars::addOcevqVariables(int32_t phaseFlags, int32_t decimals, bool store) {
    addPhaseVariables(95, L"OCEVQ", 39800, phaseFlags, decimals, store, 2594);
}

void XCDriverVars::addFamilyVariable(int32_t family, const wchar_t* name, int32_t textId1, int32_t textId2,
                                     int32_t decimals, bool store, int32_t stdCode) {
    TextDescription description;
    // The two texts are joined in this order, the first naming the quantity and the second its
    // qualifier. The code packed below holds nothing but the family, so a family can have just one
    // such variable and a second call is refused.
    description.id(textId1).id(textId2);
    addStandardVariable(packStructuredCode(0, 0, 0, 0, 0, 0, 0, family), name, description.c_str(),
                        XCVSValue::TypeDOUBLE, AggregationAverage, 0, 0, decimals, store, StoreSpecial,
                        stdCode);
}

// This function and the five after it use families 64 down to 59 with store codes 2396 down to
// 2391. Family and store code fall together, so a change to one needs the other checked.
void XCDriverVars::addHaimVariable(int32_t decimals, bool store) {
    addFamilyVariable(64, L"HAIM", 39799, 24510, decimals, store, 2396);
}

void XCDriverVars::addIaimVariable(int32_t decimals, bool store) {
    addFamilyVariable(63, L"IAIM", 39798, 24510, decimals, store, 2395);
}

void XCDriverVars::addDaimVariable(int32_t decimals, bool store) {
    addFamilyVariable(62, L"DAIM", 39797, 24510, decimals, store, 2394);
}

void XCDriverVars::addHvimVariable(int32_t decimals, bool store) {
    addFamilyVariable(61, L"HVIM", 39799, 24560, decimals, store, 2393);
}

void XCDriverVars::addIvimVariable(int32_t decimals, bool store) {
    addFamilyVariable(60, L"IVIM", 39798, 24560, decimals, store, 2392);
}

void XCDriverVars::addDvimVariable(int32_t decimals, bool store) {
    addFamilyVariable(59, L"DVIM", 39797, 24560, decimals, store, 2391);
}

// ---- pulse outputs and the engine-events marker ----

void XCDriverVars::addDOPVariables(int32_t first, int32_t last, bool remote) {
    // Both ends are included, and first above last adds nothing.
    for (int32_t n = first; n <= last; ++n) {
        TextDescription description;
        description.id(34205).text(" - ").param(573, n);
        // The output number is the only part that varies in the code, so each number gives a
        // distinct variable.
        const uint32_t code = packStructuredCode(0, 0, 0, 0, 0, 0, n, FamilyDigitalOutputPulse);
        const VariableName name(L"DOP%d", n);
        XCVSVariable* variable = remote
                                     ? addRemoteVariable(code, name, description.c_str(), XCVSValue::TypeBYTE,
                                                         AggregationLast, 0, 0, 0, kNotStored, -1)
                                     : addVariable(code, name, description.c_str(), XCVSValue::TypeBYTE,
                                                   AggregationLast, 0, 0, 0, kNotStored, -1);
        if (!variable)
            continue;
        const XCVSValueInfo* value = variable->getValueInfoConst();
        variable->setDisplayFormat(value->getUnitsFactor(), value->getDecimals());
        // Sets the store type but no column: -1 keeps these variables out of findSharedStorePairs,
        // where they would otherwise all count as sharing.
        variable->setStoreInfo(StoreIO, -1);
        setFlagList(*variable, {2, 4, 3});
        if (n == last) // n + 1 would pass the largest int
            break;
    }
}

void XCDriverVars::addEngineEventsVariable() {
    // A repeated call is quiet; without this check insertVariable would refuse the duplicate but
    // log a warning each time.
    if (containsCode(kCodeEngineEvents))
        return;
    XCVSVariable* variable = new XCVSVariable(L"TENGINEEVENTS", kCodeEngineEvents, nullptr);
    variable->createValueInfo(XCVSValue::TypeBYTE, AggregationDiscrete, 0, 0, 0, XCVSFlagSet());
    variable->setUseInfo(nullptr, XCVSFlagSet(), 0, 0);
    variable->setValueInt(0);
    if (!insertOrDelete(variable))
        return;
    // Set only once the table has accepted the variable, since a refused one is already freed.
    setFlagList(*variable, {23});
}

// Each group takes a run of consecutive codes, number n getting first + n - 1: with firstCounter
// 100 and two counters, C1 is 100 and C2 is 101. The runs must not overlap each other or codes
// already held, or the later variables are refused with a warning and left out.
void XCDriverVars::addPulseCounterVariables(const PulseCounterCodes& c) {
    const int32_t byteType = XCVSValue::TypeBYTE;
    const int32_t doubleType = XCVSValue::TypeDOUBLE;
    for (int n = 1; n <= c.inputs; ++n) {
        // The temporary name and description live until the whole call has ended, so the pointers
        // passed stay valid during it.
        if (XCVSVariable* v = addVariable(c.firstInput + n - 1, VariableName(L"DI%d", n),
                                          TextDescription().param(572, n).c_str(), byteType, AggregationLast,
                                          0, 0, 0, kNotStored, -1))
            v->setFlagBits(2, 4, -1);
    }
    for (int n = 1; n <= c.counters; ++n) {
        // The only group here that is stored; its store codes run in step with the counter numbers
        // from firstStoreCode.
        if (XCVSVariable* v = addVariable(
                c.firstCounter + n - 1, VariableName(L"C%d", n), TextDescription().param(32065, n).c_str(),
                doubleType, AggregationDifferential, 0, 0, 0, c.storeType, c.firstStoreCode + n - 1))
            v->setFlagBits(2, 4, 5, 6, 3, -1);
    }
    for (int n = 1; n <= c.counters; ++n) {
        // "C1B" and "C1E" below accompany counter C1 with its first and last value of a period, by
        // AggregationFirst here and AggregationLast there. Neither is stored.
        if (XCVSVariable* v = addVariable(c.firstCounterBegin + n - 1, VariableName(L"C%dB", n),
                                          TextDescription().param(32065, n).text(" ").id(34452).c_str(),
                                          doubleType, AggregationFirst, 0, 0, 0, kNotStored, -1))
            v->setFlagBits(5, 6, -1);
    }
    for (int n = 1; n <= c.counters; ++n) {
        if (XCVSVariable* v = addVariable(c.firstCounterEnd + n - 1, VariableName(L"C%dE", n),
                                          TextDescription().param(32065, n).text(" ").id(34453).c_str(),
                                          doubleType, AggregationLast, 0, 0, 0, kNotStored, -1))
            v->setFlagBits(5, 6, -1);
    }
    for (int n = 1; n <= c.counters; ++n) {
        // One decimal is given for the value, and since the display format keeps its inherit
        // marks, getVariableInfo shows one decimal too.
        if (XCVSVariable* v = addFlowVariable(c.firstFlow + n - 1, VariableName(L"F%d", n),
                                              TextDescription().param(34204, n).c_str(), doubleType,
                                              AggregationAverage, 0, 0, 1, kNotStored, -1))
            v->setFlagBits(2, 4, 5, 6, -1);
    }
}
