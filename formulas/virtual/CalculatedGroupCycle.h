#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/sys/XCWorkerControl.h"

class XCDriverVirtualCalculatedVariables;
class XCVirtualVariableCalculated;
class XmlDocument;

// The live cycle of a calculated-variables group: a thread of its own that,
// in a loop, applies the values users forced, works out the selection flags
// when due, evaluates every formula and publishes the results, then pauses.
class CalculatedGroupCycle {
public:
    explicit CalculatedGroupCycle(XCDriverVirtualCalculatedVariables& group);

    // Prepares the variables (a remembered forced value taken from the
    // state document), schedules the first record and starts the thread;
    // 1 when it runs.
    int start();
    // Asks the thread to stop and waits for it, at most kStopLimitMs.
    void stop();
    bool isStarted() const;
    bool isStopped() const;

    // The pause after each cycle: 50 + 950 x min(n / 200, 1) ms.
    void computeThreadSleep(int variables);
    unsigned threadSleep() const { return m_threadSleepMs.load(); }

    // One cycle (forced values, flags when due, evaluation, publication).
    void runCycle();

    // Tests only: what the thread calls with its control once it runs,
    // before its first cycle, so that a test can hold it in the window
    // between the start and that cycle (and have a stop it asks for there
    // met inside the cycle). Set while the group is stopped; unset, as in
    // the product, the thread goes straight to its cycles.
    using FirstCycleHook = std::function<void(XCWorkerControl&)>;
    void setFirstCycleHook(FirstCycleHook hook) { m_firstCycleHook = std::move(hook); }

private:
    static void* threadEntry(void* self);
    void threadMain();
    // Prepares each variable not yet prepared and sets its flags; the
    // union of the flags is the group's selection.
    void prepareVariables(const XmlDocument& state);
    // Works out the group's selection from the formulas; false when a stop
    // came before it was done (the selection left as it was).
    bool recomputeFlags();
    void applyForcedValues();
    // Evaluates every formula; the variables whose evaluation gave a value.
    std::vector<XCVirtualVariableCalculated*> evaluateAll();
    // Publishes the evaluated values under the variables' lock; false when
    // the lock was not taken. changed and anyEvaluated tell whether a value
    // changed and whether anything was evaluated (an empty value counts).
    bool publishEvaluated(const std::vector<XCVirtualVariableCalculated*>& evaluated, bool& changed,
                          bool& anyEvaluated);

    XCDriverVirtualCalculatedVariables& m_group;
    std::atomic<unsigned> m_threadSleepMs{50};
    XCWorkerControl m_control;
    uint64_t m_nextFlagsMs = 0;
    int m_flagFirings = 0;
    FirstCycleHook m_firstCycleHook;
};
