#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "formulas/FormulaProblem.h"
#include "formulas/virtual/DiscriminatorGate.h"
#include "foundation/text/XCStringT.h"
#include "model/values/XCVSFlagSet.h"

class LoggerDataRecord;
class XCDriver;
class XCEvaluator;
class XCLoggerData;
class XCPolacaRowScope;
class XCVSValue;
class XCVSVariable;

// One calculated variable of a calculated-variables group: a published
// variable of the group's table tied to a formula. The group prepares it
// once (compile, bind, work out the result's property flags, detect
// circular references between calculated variables), evaluates it on every
// cycle of its thread into a pending result and publishes that result under
// the driver mutex. History requests evaluate the same formula over logged
// rows (evaluateAt) from other threads; the mutex serialises the use of the
// evaluator between them.
class XCVirtualVariableCalculated {
public:
    enum Flag : uint16_t {
        FLAG_FORCED = 0x001,
        FLAG_INCREMENTAL = 0x002,
        FLAG_COUNTER = 0x004,
        FLAG_TEXT = 0x008,
        FLAG_REMEMBER = 0x010,
        FLAG_SAVE = 0x020,
        FLAG_NO_REFERENCES = 0x040,
        FLAG_CIRCULAR = 0x080,
        FLAG_ERROR = 0x100,
        FLAG_PREPARED = 0x200,
    };

    // A null group or variable throws Domain::CoreExceptionNS::CoreException
    // code 0. Counters are always incremental.
    XCVirtualVariableCalculated(XCDriver* group, XCVSVariable* variable, const XCWString& formula,
                                bool forced, bool counter, bool incremental, bool text,
                                bool rememberLastValue, bool save, const XCWString& emptyValueFormula,
                                bool evaluateEmptyValue);
    virtual ~XCVirtualVariableCalculated();
    XCVirtualVariableCalculated(const XCVirtualVariableCalculated&) = delete;
    XCVirtualVariableCalculated& operator=(const XCVirtualVariableCalculated&) = delete;

    // An empty text gives a new GUID text.
    void setId(const XCWString& id);
    const XCWString& getId() const { return m_id; }
    const XCWString& getFormula() const { return m_formula; }
    const XCWString& getEmptyValueFormula() const { return m_emptyValueFormula; }
    bool evaluatesEmptyValue() const { return m_evaluateEmptyValue; }
    const XCWString& getFullName() const { return m_fullName; }
    XCVSVariable* getVariable() const { return m_variable; }
    // An empty text clears the condition. A reference set so is not a
    // discriminator's gate: its past states are unknown.
    void setConditionReference(const XCWString& reference);
    const XCWString& getConditionReference() const { return m_conditionReference; }
    // The discriminator's gate read with the group: its state variable
    // becomes the condition.
    void setGate(const DiscriminatorGate& gate);
    // The gate its settings name cannot work (its discriminator or calendar
    // is missing or cannot be read): the variable has no value, never a
    // value counted as if ungated (a tariff's split would add up to more
    // than its total).
    void refuseGate() { m_gateRefused = true; }
    bool isGateRefused() const { return m_gateRefused; }
    const DiscriminatorGate& getGate() const { return m_gate; }

    uint16_t getFlags() const { return m_flags.load(); }
    bool isForced() const { return (m_flags.load() & FLAG_FORCED) != 0; }
    bool isIncremental() const { return (m_flags.load() & FLAG_INCREMENTAL) != 0; }
    bool isCounter() const { return (m_flags.load() & FLAG_COUNTER) != 0; }
    bool isText() const { return (m_flags.load() & FLAG_TEXT) != 0; }
    bool remembersLastValue() const { return (m_flags.load() & FLAG_REMEMBER) != 0; }
    bool isSaved() const { return (m_flags.load() & FLAG_SAVE) != 0; }
    bool hasNoReferences() const { return (m_flags.load() & FLAG_NO_REFERENCES) != 0; }
    bool isCircular() const { return (m_flags.load() & FLAG_CIRCULAR) != 0; }
    bool isInError() const { return (m_flags.load() & FLAG_ERROR) != 0; }
    bool isPrepared() const { return (m_flags.load() & FLAG_PREPARED) != 0; }

    // The result's property flags from the formula's references: 0, -1 an
    // error, -2 a circular reference. Also stores them in the variable.
    int compile(XCVSFlagSet& out, const XCVSFlagSet& mask);
    // Walks the calculated variables this one depends on with the list of
    // full names being visited: 0, -1 an error, -2 a cycle.
    int checkDependencies(std::vector<XCWString>& visited);
    // Once per load (again after an error): 0, -1 or -2, with the result's
    // flags in out. A formula that compiles with references but not as the
    // evaluator's program (an engine or GOBACK part) is an error; no partial
    // program is ever kept. A formula that cannot work (a variable no device
    // has, a broken syntax, a circle, ...) is named in one line with its
    // group's file, the first time and whenever its reason changes; when it
    // works again after that, one line says so. A text variable's value is
    // its text, never named.
    int prepare(XCVSFlagSet& out, const XCVSFlagSet& mask);
    // Why the formula cannot work, as the last prepare named it; empty when
    // it works or was not prepared.
    XCWString getProblem();
    // One cycle: true when a result is pending.
    bool evaluate(const XCVSFlagSet& mask);
    // The last cycle's formula read an operand without a value, and the
    // variable (neither forced, a running total nor a text) has no value
    // now.
    bool lacksValue() const { return m_lacksValue; }
    // Feeds the pending result to the variable (the caller holds the driver
    // mutex); the variable's answer, false without a result.
    bool publish();
    // The formula over one logged row of the set (or, without a row, over
    // the current values) with the set's dates as period. The rows of one
    // pass over the set share a scope of the set's info that resolves the
    // formula's references once for the pass (none resolves them at each
    // row).
    bool evaluateAt(const LoggerDataRecord* record, const XCLoggerData& data, double& out,
                    XCPolacaRowScope* scope = nullptr);

    // The calculated variable behind a variable of a calculated-variables
    // group or zone; null for any other driver or variable.
    static XCVirtualVariableCalculated* findInGroup(XCDriver* driver, uint64_t handle);

private:
    // prepare's work, under m_mutex.
    int prepareLocked(XCVSFlagSet& out, const XCVSFlagSet& mask);
    // Why a formula that prepare refused cannot work; empty when nothing
    // lasting keeps it from working.
    XCWString describeProblem();
    // Extends the path of calculated variables (this one first) through the
    // formula of its last one: true when it comes back to the first.
    bool extendToCircle(std::vector<XCVirtualVariableCalculated*>& path);
    // "<group>.<variable>" with the group's current name.
    XCWString displayName() const;

    void setFlag(uint16_t flag, bool on) {
        if (on)
            m_flags.fetch_or(flag);
        else
            m_flags.fetch_and(static_cast<uint16_t>(~flag));
    }

    XCWString m_id;
    // The group that owns the variable (not owned): its driverMutex guards
    // the variable.
    XCDriver* m_group;
    XCVSVariable* m_variable;
    XCWString m_formula;
    // Written by the group's thread, read by history requests too.
    std::atomic<uint16_t> m_flags;
    XCWString m_conditionReference;
    DiscriminatorGate m_gate;
    // Set while the group is read, before any evaluation.
    bool m_gateRefused = false;
    std::unique_ptr<XCEvaluator> m_evaluator;
    std::mutex m_mutex;
    bool m_evaluateEmptyValue;
    XCWString m_emptyValueFormula;
    std::unique_ptr<XCVSValue> m_pendingResult;
    // The counter must forget its last reading before the pending result
    // is published (a gated cycle adds no increase).
    bool m_forgetReading;
    // Set by evaluate (see lacksValue); the group's thread alone uses it.
    bool m_lacksValue = false;
    XCWString m_fullName;
    // The problem last named; guarded by m_mutex.
    FormulaProblemWatch m_problem;
};
