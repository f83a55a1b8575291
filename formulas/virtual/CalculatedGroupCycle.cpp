/*
 * Runs the thread that keeps a calculated group's values current. start restores remembered values
 * and prepares the variables before it launches the thread, which then repeats a cycle and a pause
 * until stop is requested. A cycle takes over forced values, refreshes the selection flags when
 * they are due, evaluates the formulas without holding the driver mutex and publishes the results
 * under it. The stop request is checked between variables, so a long cycle can end early. Requests
 * read the same variables, which is why their values are written under that mutex.
 */
#include "formulas/virtual/CalculatedGroupCycle.h"

#include <sched.h>

#include <cwchar>
#include <exception>

#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "formulas/virtual/CalculatedGroupRecords.h"
#include "formulas/virtual/CalculatedGroupStateFile.h"
#include "formulas/virtual/CalculatedGroupText.h"
#include "formulas/virtual/CalculatedGroupTime.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"
#include "platform/XCClock.h"

namespace {

// How long start lets the new thread take to report that it is running, in milliseconds.
const uint32_t kCalStartLimitMs = 10000;

} // namespace

CalculatedGroupCycle::CalculatedGroupCycle(XCDriverVirtualCalculatedVariables& group) : m_group(group) {}

// The pause grows with the number of variables, from 50 ms to a ceiling of 1000 ms reached at 200
// variables. With 50 variables the share is 0.25 and 50 + 237.5 is cut to 287 ms.
void CalculatedGroupCycle::computeThreadSleep(int variables) {
    const float share = static_cast<float>(variables) / 200.0f;
    const double factor = share < 1.0f ? static_cast<double>(share) : 1.0;
    const unsigned sleep = static_cast<unsigned>(50.0 + 950.0 * factor);
    // The thread loads this value before each pause, so a new pace takes effect at its next wait.
    m_threadSleepMs.store(sleep);
    // How the group paces itself is for whoever looks into its timing: the
    // line comes in the verbose log (-v) only.
    if (!verboseDiagnostics())
        return;
    const XCWString name = m_group.getName();
    logMessage(LogAlert, L"CalculatedVariablesGroup '%ls' with %d variables%ls=> thread sleep time = %dms",
               name.data(), variables, m_group.m_zone ? L" (it's a VirtualZone type) " : L" ",
               static_cast<int>(sleep));
}

// ------------------------------------------------------------ start, stop

void CalculatedGroupCycle::prepareVariables(const XmlDocument& state) {
    const XCVSFlagSet& mask = XCDriverVirtualCalculatedVariables::mask();
    XCVSFlagSet all;
    for (auto& entry : m_group.m_calculated) {
        XCVirtualVariableCalculated& calculated = *entry.second;
        if (calculated.isPrepared()) {
            // Started again: a variable prepared at an earlier start keeps
            // its flags, which stay in the group's selection.
            uint64_t bits = 0;
            if (calculated.getVariable()->getFlags(bits))
                all |= XCVSFlagSet(bits);
            continue;
        }
        XCVSFlagSet flags;
        // A variable whose preparation fails is left out: it gets no remembered value here and
        // adds nothing to the selection.
        if (calculated.prepare(flags, mask) != 0)
            continue;
        XCVSVariable* variable = calculated.getVariable();
        // The group's variables are read by requests while it starts: they
        // are written under the variables' lock (prepare, which may read
        // them, runs without it).
        CSyncLock values(&m_group.driverMutex);
        if (!m_group.lockOrReport(values, L"variable"))
            continue;
        if (calculated.isForced()) {
            flags.set(kFlagForceable);
            const XmlNode* remembered =
                calculated.remembersLastValue()
                    ? CalculatedGroupStateFile::rememberedValue(state, calculated.getId())
                    : nullptr;
            // A remembered value replaces the first value that loading the configuration took from
            // the formula. Without a "lastValue" node that first value stays.
            if (remembered != nullptr && remembered->findNode(L"lastValue") != nullptr) {
                const XCWString last = calText(*remembered, L"lastValue");
                if (calculated.isText())
                    variable->setValueWText(last);
                else
                    variable->setValueDouble(std::wcstod(last.data(), nullptr));
            }
        }
        if (m_group.m_save) {
            flags.set(2);
            flags.set(4);
            flags.set(5);
            flags.set(6);
        }
        variable->setFlags(flags);
        all |= flags;
    }
    // The selection is limited to the driver's mask, but the forceable flag has to be let through
    // explicitly.
    XCVSFlagSet bound = mask;
    bound.set(kFlagForceable);
    m_group.setSelectionFlags(all & bound);
}

int CalculatedGroupCycle::start() {
    const int state = m_control.state();
    // A second start while the thread runs or is coming up reports success and changes nothing;
    // preparing again would interfere with the cycle at work.
    if (state == XCWorkerControl::RUNNING || state == XCWorkerControl::STARTING)
        return 1;
    m_group.m_hasVariables = !m_group.m_calculated.empty();
    m_group.setStatus(XCDriver::STATUS_NOINIT);

    XmlDocument stateFile;
    // The state file must be read before prepareVariables, which looks up the remembered values in
    // it. Counter start values follow, and all of this happens before the thread exists, so the
    // first cycle already finds the restored values.
    m_group.m_stateFile->loadStateFile(stateFile);
    prepareVariables(stateFile);

    if (m_group.m_save)
        m_group.m_records->scheduleFirst();
    m_group.m_stateFile->loadInitialCounterValues();

    // Zero makes the flags due in the first cycle, and the count restarts so that the short
    // interval applies again.
    m_nextFlagsMs = 0;
    m_flagFirings = 0;
    const XCWorkerControl::StartResult result = m_control.start(&threadEntry, this, kCalStartLimitMs);
    if (result != XCWorkerControl::STARTED) {
        const XCWString name = m_group.getName();
        logMessage(LogErr, L"Calculated variables group '%ls': the thread could not be started!",
                   name.data());
        // After a timeout the thread may still come up late. It is asked to stop and waited for,
        // so that it does not run on behind a start that has reported failure.
        if (result == XCWorkerControl::START_TIMED_OUT) {
            m_control.requestStop();
            if (!m_control.waitStopped(XCDriverVirtualCalculatedVariables::kStopLimitMs))
                m_control.join(L"Calculated variables");
        }
    }
    m_group.setLastReadingTime(nowUtc());
    m_group.setStatus(m_group.m_hasVariables ? XCDriver::STATUS_OK : XCDriver::STATUS_NOINIT);
    return result == XCWorkerControl::STARTED ? 1 : 0;
}

// True also before the first start and after a stop: it tells only that no start is under way.
bool CalculatedGroupCycle::isStarted() const {
    return m_control.state() != XCWorkerControl::STARTING;
}

bool CalculatedGroupCycle::isStopped() const {
    const int state = m_control.state();
    return state == XCWorkerControl::IDLE || state == XCWorkerControl::STOPPED;
}

// Asks the thread to stop and waits for a limited time; if it is still busy then, the delay is
// logged and the thread is joined.
void CalculatedGroupCycle::stop() {
    m_control.requestStop();
    if (!m_control.waitStopped(XCDriverVirtualCalculatedVariables::kStopLimitMs)) {
        const XCWString name = m_group.getName();
        logMessage(LogErr, L"Calculated variables group '%ls': the thread did not stop in time!",
                   name.data());
        m_control.join(L"Calculated variables");
    }
}

// ------------------------------------------------------------ the thread

void* CalculatedGroupCycle::threadEntry(void* self) {
    static_cast<CalculatedGroupCycle*>(self)->threadMain();
    return nullptr;
}

void CalculatedGroupCycle::threadMain() {
    // Marking fails when the start is no longer wanted. The thread then reports itself stopped,
    // which ends a wait for it, and leaves without a cycle.
    if (!m_control.markRunning()) {
        m_control.markStopped();
        return;
    }
    for (bool first = true; !m_control.stopRequested(); first = false) {
        if (first && m_firstCycleHook)
            m_firstCycleHook(m_control);
        // An exception that left the thread function would end the whole process. Caught here, it
        // costs only the rest of this cycle, and the next one follows after the usual pause.
        try {
            runCycle();
        } catch (const std::exception& e) {
            logMessage(LogErr, L"Calculated variables: %s", e.what());
        } catch (...) {
            logMessage(LogErr, L"Calculated variables: unexpected error!");
        }
        m_control.waitForStopRequest(m_threadSleepMs.load());
    }
    m_control.markStopped();
}

void CalculatedGroupCycle::runCycle() {
    // Forced values go in first, so that the formulas of this same cycle can already work with
    // them.
    if (m_group.isWritePending())
        applyForcedValues();
    const uint64_t nowMs = XCClock::monotonicMs();
    // Flags left unfinished by a stop are worked out again by the next
    // cycle, not 60 s later: until then the selection is not the group's.
    if ((m_nextFlagsMs == 0 || nowMs >= m_nextFlagsMs) && recomputeFlags()) {
        ++m_flagFirings;
        // The first 16 recomputations are each followed by 60 s, later ones by 900 s. The clock is
        // read again so that the interval counts from the end of the work.
        m_nextFlagsMs = XCClock::monotonicMs() + (m_flagFirings <= 16 ? 60000u : 900000u);
    }

    const std::vector<XCVirtualVariableCalculated*> evaluated = evaluateAll();
    bool anyEvaluated = !evaluated.empty();
    bool changed = false;
    // When the lock cannot be had, nothing was published, so the status and the reading time stay
    // as they were.
    if (!publishEvaluated(evaluated, changed, anyEvaluated))
        return;
    m_group.setStatus(XCDriver::STATUS_OK);
    m_group.setLastReadingTime(nowUtc());
}

// Collects the variables whose evaluation reports a result. A stop request cuts the list short,
// and what has been gathered so far is returned.
std::vector<XCVirtualVariableCalculated*> CalculatedGroupCycle::evaluateAll() {
    std::vector<XCVirtualVariableCalculated*> evaluated;
    for (auto& entry : m_group.m_calculated) {
        if (m_control.stopRequested())
            break;
        if (entry.second->evaluate(XCDriverVirtualCalculatedVariables::mask()))
            evaluated.push_back(entry.second.get());
        // Gives other threads a chance to run between two formulas.
        sched_yield();
    }
    return evaluated;
}

// Walks all variables, not just the evaluated ones: one without a result in this cycle may still
// have to lose its value or evaluate its empty value. False means that the lock was not obtained.
bool CalculatedGroupCycle::publishEvaluated(const std::vector<XCVirtualVariableCalculated*>& evaluated,
                                            bool& changed, bool& anyEvaluated) {
    CSyncLock lock(&m_group.driverMutex);
    if (!m_group.lockOrReport(lock, L"variable"))
        return false;
    for (auto& entry : m_group.m_calculated) {
        if (m_control.stopRequested())
            break;
        XCVirtualVariableCalculated* calculated = entry.second.get();
        bool published = false;
        for (XCVirtualVariableCalculated* e : evaluated)
            published = published || e == calculated;
        if (published && calculated->publish())
            changed = true;
        // A formula that cannot work leaves its variable without a
        // value (a counter's start value included), never a made-up one;
        // so does one whose operand has no value now, until it has.
        XCVSVariable* variable = calculated->getVariable();
        // A text in error keeps its text, unlike a number; an operand without a value takes the
        // value away from either kind.
        const bool noValue = (calculated->isInError() && !calculated->isText()) || calculated->lacksValue();
        if (noValue && variable->getValueStatus() != 0)
            variable->invalidateValue();
        // Working out an empty value counts as both an evaluation and a change, so a record falls
        // due even if no formula gave a result.
        if (calculated->evaluatesEmptyValue()) {
            changed = true;
            anyEvaluated = true;
        }
    }
    // Marked before the values can be read: whoever sees a new value (the
    // tick's caller among them) finds its record due at the next tick.
    if (m_group.m_save && anyEvaluated && changed)
        m_group.m_records->markNewData();
    return true;
}

// Compiles the formulas again to gather their current flags. False after a stop request: the old
// selection stays and the caller does not move the next due time.
bool CalculatedGroupCycle::recomputeFlags() {
    XCVSFlagSet all;
    for (auto& entry : m_group.m_calculated) {
        if (m_control.stopRequested())
            return false;
        // A variable in error adds no flags, so its flags are missing from the new selection.
        if (entry.second->isInError())
            continue;
        XCVSFlagSet flags;
        entry.second->compile(flags, XCDriverVirtualCalculatedVariables::mask());
        all |= flags;
        sched_yield();
    }
    XCVSFlagSet bound = XCDriverVirtualCalculatedVariables::mask();
    bound.set(kFlagForceable);
    // Set once, after a full pass, so a partly gathered set never replaces the selection.
    m_group.setSelectionFlags(all & bound);
    return true;
}

// Turns the values forced from outside into the variables' own values, then has the state file
// written if one of them must survive a restart.
void CalculatedGroupCycle::applyForcedValues() {
    std::vector<XCVirtualVariableCalculated*> remembered;
    bool counterForced = false;
    {
        CSyncLock lock(&m_group.driverMutex);
        // Returning here leaves the writes pending, so the next cycle tries again.
        if (!m_group.lockOrReport(lock, L"variable"))
            return;
        for (auto& entry : m_group.m_calculated) {
            XCVirtualVariableCalculated& calculated = *entry.second;
            XCVSVariable* variable = calculated.getVariable();
            if (!variable->hasForcedValue())
                continue;
            if (calculated.isCounter()) {
                double forced = 0.0;
                variable->getForcedDouble(forced);
                // A counter is restarted from the forced value rather than just set to it. The
                // cast holds because the configuration creates this class for a counter.
                static_cast<XCVSVariableCounter*>(variable)->restart(forced);
                counterForced = true;
            } else if (calculated.isForced() && calculated.isText()) {
                XCWString forced, current;
                variable->getForcedWText(forced);
                variable->getValueWText(current);
                // Forcing the text that is already there changes nothing and causes no write of
                // the state file.
                if (!(forced == current)) {
                    variable->setValueWText(forced);
                    if (calculated.remembersLastValue())
                        remembered.push_back(&calculated);
                }
            } else if (calculated.isForced()) {
                double forced = 0.0, current = 0.0;
                variable->getForcedDouble(forced);
                variable->getValueDouble(current);
                // A variable without a value takes any forced one, 0 too.
                if (forced != current || variable->getValueStatus() == 0) {
                    variable->setValueDouble(forced);
                    if (calculated.remembersLastValue())
                        remembered.push_back(&calculated);
                }
            }
            // Cleared even when the value was equal or the variable is neither counter nor forced;
            // otherwise it would be found again at the next pass and could override a newer value.
            variable->clearForcedValue();
        }
        m_group.setPendingWrites(false);
    }
    // A forced value that changed nothing or need not be remembered does not cause a file write.
    if (remembered.empty() && !counterForced)
        return;
    // The file is written outside the driver mutex; the values were taken
    // above and only this thread changes them. A forced counter goes on
    // from its new value: a start after a crash must not go back to a
    // value and reading kept before the force.
    m_group.m_stateFile->keepForcedValues(remembered, counterForced);
}
