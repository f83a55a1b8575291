/*
 * Ties a calculated-variables group together and passes most calls on to helpers. The cycle, the
 * state file and the records live as long as the group, while loading the configuration and
 * computing history on demand use a helper made for that one call. All of them work on this
 * object's private members, so the table of calculated variables and the saving flag are shared
 * state. A history request goes to the stored records or to the formulas depending on that flag,
 * and stopping ends the cycle before the state is kept.
 */
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"

#include <cfloat>
#include <utility>

#include "formulas/virtual/CalculatedGroupConfig.h"
#include "formulas/virtual/CalculatedGroupCycle.h"
#include "formulas/virtual/CalculatedGroupOnTheFly.h"
#include "formulas/virtual/CalculatedGroupRecords.h"
#include "formulas/virtual/CalculatedGroupStateFile.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsVirtualCalculatedVariables.h"
#include "model/variables/XCVSVariable.h"

// ------------------------------------------------------------ construction

const XCVSFlagSet& XCDriverVirtualCalculatedVariables::mask() {
    // Built once, by the first call, and shared by all groups.
    static const XCVSFlagSet bits = [] {
        XCVSFlagSet set;
        set.set(2);
        set.set(4);
        set.set(5);
        set.set(6);
        return set;
    }();
    return bits;
}

XCDriverVirtualCalculatedVariables::XCDriverVirtualCalculatedVariables()
    : XCDriverVirtualCalculatedVariables(new XCDriverVarsVirtualCalculatedVariables(), false) {}

// The three helpers receive a driver that is still being built, so their constructors can rely
// only on the base and the members declared before them. Being declared last, they are also
// destroyed first, while the calculated variables still exist.
XCDriverVirtualCalculatedVariables::XCDriverVirtualCalculatedVariables(XCDriverVars* variables, bool zone)
    : XCDriverVirtual(variables), m_zone(zone), m_hasVariables(false), m_save(false), m_configLoaded(false),
      m_cycle(new CalculatedGroupCycle(*this)), m_stateFile(new CalculatedGroupStateFile(*this)),
      m_records(new CalculatedGroupRecords(*this)) {
    // The store period starts at 15 minutes, 900 seconds.
    setStorePeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    setRevision(revisionFromText(XCWString()).data());
    setId(L"R$CAL");
    setName(L"R$CAL");
    // The result is dropped on purpose: the call has the shared flags built before this group's
    // thread can ask for them.
    mask();
}

XCDriverVirtualCalculatedVariables::~XCDriverVirtualCalculatedVariables() {
    // Has to happen here, as the thread works on members that are gone once this destructor has
    // finished.
    stop();
}

bool XCDriverVirtualCalculatedVariables::matchesDeviceName(const wchar_t* name) const {
    return nameIsOwn(L"R$CAL", name);
}

XCVirtualVariableCalculated*
XCDriverVirtualCalculatedVariables::findCalculatedVariable(uint64_t handle) const {
    const auto it = m_calculated.find(handle);
    // The map keeps ownership, so the pointer lasts only as long as its entry.
    return it != m_calculated.end() ? it->second.get() : nullptr;
}

XCTimeSpan XCDriverVirtualCalculatedVariables::getPeriod() const {
    return m_records->period();
}

XCDateTime XCDriverVirtualCalculatedVariables::getNextStoreTime() const {
    return m_records->nextStoreTime();
}

XCWString XCDriverVirtualCalculatedVariables::stateFilePath() const {
    return m_stateFile->stateFilePath();
}

void XCDriverVirtualCalculatedVariables::computeThreadSleep(int variables) {
    m_cycle->computeThreadSleep(variables);
}

unsigned XCDriverVirtualCalculatedVariables::getThreadSleep() const {
    return m_cycle->threadSleep();
}

XCWString XCDriverVirtualCalculatedVariables::formulaOwner(const XCVSVariable& variable) const {
    XCWString owner(m_zone ? L"zone '" : L"calculated variables group '");
    owner.append(getName());
    owner.append(L"', variable '");
    owner.append(variable.getName());
    owner.append(L"'");
    return owner;
}

// ------------------------------------------------------------ configuration

bool XCDriverVirtualCalculatedVariables::LoadCfg(const XmlNode* element) {
    // The helper fills this group's own members through friendship, so nothing is copied back when
    // it goes out of scope.
    CalculatedGroupConfig config(*this);
    return config.load(element);
}

// ------------------------------------------------------------ start, stop, cycle

int XCDriverVirtualCalculatedVariables::start() {
    return runStart();
}

int XCDriverVirtualCalculatedVariables::runStart() {
    return m_cycle->start();
}

bool XCDriverVirtualCalculatedVariables::isStarted() const {
    return m_cycle->isStarted();
}

bool XCDriverVirtualCalculatedVariables::isStopped() {
    return m_cycle->isStopped();
}

void XCDriverVirtualCalculatedVariables::stop() {
    // The cycle ends first: keeping the state before that would miss whatever a running cycle
    // changed afterwards. The destructor stops again after an explicit stop, so both steps must
    // bear being repeated.
    m_cycle->stop();
    // A group never loaded still has the id "R$CAL" from its constructor, and keeping its state
    // would write a file under that id.
    if (!m_configLoaded)
        return;
    m_stateFile->keepOnStop();
}

void XCDriverVirtualCalculatedVariables::runCycle() {
    m_cycle->runCycle();
}

void XCDriverVirtualCalculatedVariables::setFirstCycleHook(std::function<void(XCWorkerControl&)> hook) {
    m_cycle->setFirstCycleHook(std::move(hook));
}

// ------------------------------------------------------------ periodic records

void XCDriverVirtualCalculatedVariables::onSecondTick(const XCDateTime& now) {
    m_records->onSecondTick(now);
}

bool XCDriverVirtualCalculatedVariables::writeRecord(const XCDateTime& time) {
    return m_records->writeRecord(time);
}

// ------------------------------------------------------------ descriptions

bool XCDriverVirtualCalculatedVariables::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverVirtual::getVariableInfoByHandle(handle, out))
        return false;
    // Set after the base has filled the description, so that the group's period replaces the one
    // given there.
    out.storePeriodSeconds = getPeriod().getTotalSeconds();
    return true;
}

bool XCDriverVirtualCalculatedVariables::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverVirtual::getVariableDescription(handle, out))
        return false;
    const XCVirtualVariableCalculated* calculated = findCalculatedVariable(handle);
    // A variable of the table without a calculated counterpart keeps the base's description and
    // still counts as found.
    if (calculated == nullptr)
        return true;
    // The order decides for a variable of several kinds: a text one that can also be forced gets
    // the text range. A counter has only its minimum set and keeps the maximum from the base.
    if (calculated->isText()) {
        out.minimum = 0.0;
        out.maximum = 512.0;
    } else if (calculated->isCounter()) {
        out.minimum = 0.0;
    } else if (calculated->isForced()) {
        // The lowest double is -DBL_MAX; DBL_MIN is the smallest positive normal one and would
        // shut out negative forced values.
        out.minimum = -DBL_MAX;
    }
    return true;
}

// ------------------------------------------------------------ history

bool XCDriverVirtualCalculatedVariables::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                                      const XCDateTime& to) {
    // A group that does not save has no records of its own to read, so its answer is worked out
    // from its sources.
    if (!m_save)
        return computeOnTheFly(records, from, to);
    return m_records->queryStored(records, from, to);
}

bool XCDriverVirtualCalculatedVariables::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                         const XCDateTime& to, const wchar_t* path) {
    // Unlike queryHistory, this does not look at the saving flag: the caller names the file to
    // read.
    return m_records->readHistoryFile(records, from, to, path);
}

bool XCDriverVirtualCalculatedVariables::computeOnTheFly(HistoryRecordSet& records, const XCDateTime& from,
                                                         const XCDateTime& to) {
    // Made anew for each request, so two requests share no working state in it.
    CalculatedGroupOnTheFly onTheFly(*this);
    return onTheFly.computeOnTheFly(records, from, to);
}
