/*
 * Turns one formula into a variable's live value and also evaluates it over logged rows. prepare
 * comes first: compile works out the property flags and checks every reference, then prepareLocked
 * builds the evaluator that evaluate and evaluateAt share under m_mutex. On each cycle evaluate
 * leaves a pending result, and publish hands it to the variable. Outcomes are kept in atomic
 * flags, so a failed formula is tried again by a later evaluate, whereas a circular one is not.
 * When preparation fails, describeProblem follows the same references again to put the reason into
 * words.
 */
#include "formulas/virtual/XCVirtualVariableCalculated.h"

#include "datafiles/recordsets/XCLoggerData.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "formulas/XCEvaluator.h"
#include "formulas/XCPolaca.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"

namespace {

XCWString newGuidText() {
    char buffer[40];
    return XCWString(XCGuid::makeRandom().toText(buffer));
}

// The references of a formula compiled with qualified references allowed;
// false when it does not compile.
bool formulaReferences(const XCWString& formula, std::vector<XCToken>& out) {
    // Qualified references are allowed here so that the references can be listed even for a
    // formula that prepareLocked, which compiles with them disallowed, will refuse later.
    XCEvaluator evaluator;
    evaluator.setAllowQualifiedReferences(true);
    evaluator.setExpression(formula);
    if (evaluator.compile() == -1)
        return false;
    evaluator.getPolaca().listVariableReferences(out);
    return true;
}

// Binds a reference: false when no device has its variable; the
// calculated variable behind it, or null, in behind.
bool bindCalculated(const XCToken& reference, XCVirtualVariableCalculated*& behind) {
    // True with a null behind is a normal outcome: the reference is bound, but to a variable that
    // is not a calculated one. Callers therefore test both the answer and the pointer.
    XCDriverVariable bound;
    bound.setReference(reference.getText());
    behind = nullptr;
    if (!bound.bind())
        return false;
    behind = XCVirtualVariableCalculated::findInGroup(bound.getDriver(), bound.getHandle());
    return true;
}

// compile calls this after narrowing the flags by the references, since bits set earlier could be
// removed again by an operand that lacks them.
void addResultBits(XCVSFlagSet& set) {
    set.set(2);
    set.set(4);
    set.set(5);
    set.set(6);
}

} // namespace

XCVirtualVariableCalculated::XCVirtualVariableCalculated(XCDriver* group, XCVSVariable* variable,
                                                         const XCWString& formula, bool forced, bool counter,
                                                         bool incremental, bool text, bool rememberLastValue,
                                                         bool save, const XCWString& emptyValueFormula,
                                                         bool evaluateEmptyValue)
    : m_group(group), m_variable(variable), m_formula(formula), m_flags(0),
      m_evaluateEmptyValue(evaluateEmptyValue), m_emptyValueFormula(emptyValueFormula),
      m_forgetReading(false) {
    // The check has to stand before the getName calls below, which go through both pointers; the
    // initialisers above only copy them.
    if (group == nullptr || variable == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0, "Calculated variable without group or variable!");
    setFlag(FLAG_FORCED, forced);
    setFlag(FLAG_COUNTER, counter);
    setFlag(FLAG_INCREMENTAL, incremental || counter);
    setFlag(FLAG_TEXT, text);
    setFlag(FLAG_REMEMBER, rememberLastValue);
    setFlag(FLAG_SAVE, save);
    // This name is fixed at construction and is the identity that checkDependencies compares.
    // Messages use displayName instead, which asks the group again.
    m_fullName = group->getName();
    m_fullName.append(L".");
    m_fullName.append(variable->getName());
    m_id = newGuidText();
}

XCVirtualVariableCalculated::~XCVirtualVariableCalculated() {}

void XCVirtualVariableCalculated::setId(const XCWString& id) {
    m_id = id.isEmpty() ? newGuidText() : id;
}

void XCVirtualVariableCalculated::setConditionReference(const XCWString& reference) {
    m_conditionReference = reference;
    // The old gate is dropped along with its reference; otherwise getGate would go on describing a
    // discriminator that no longer decides the condition.
    m_gate = DiscriminatorGate();
}

void XCVirtualVariableCalculated::setGate(const DiscriminatorGate& gate) {
    m_gate = gate;
    m_conditionReference = gate.stateReference();
}

XCVirtualVariableCalculated* XCVirtualVariableCalculated::findInGroup(XCDriver* driver, uint64_t handle) {
    // The cast gives null for a null driver as well as for a driver of another kind, so callers
    // may pass whatever bind returned.
    XCDriverVirtualCalculatedVariables* group = dynamic_cast<XCDriverVirtualCalculatedVariables*>(driver);
    return group != nullptr ? group->findCalculatedVariable(handle) : nullptr;
}

int XCVirtualVariableCalculated::compile(XCVSFlagSet& out, const XCVSFlagSet& mask) {
    out.reset();
    // Nothing can be derived from references here, so the flags already stored in the variable are
    // the answer. FLAG_NO_REFERENCES is set further down, by an earlier pass over the same
    // formula.
    if (isForced() || hasNoReferences()) {
        uint64_t flags = 0;
        CSyncLock values(&m_group->getDriverMutex());
        if (!values.lock(XCDriver::kLockWaitMs))
            return -1;
        m_variable->getFlags(flags);
        out = XCVSFlagSet(flags);
        return 0;
    }
    if (m_formula.isEmpty())
        return -1;
    std::vector<XCToken> references;
    if (!formulaReferences(m_formula, references))
        return -1;
    // The result keeps only the properties that the mask and every operand share. With mask bits
    // {1,2,3} and operands having {2,3} and {3,4}, m goes from {1,2,3} to {2,3} and ends as {3}.
    XCVSFlagSet m = mask;
    if (references.empty()) {
        if (!isCounter())
            setFlag(FLAG_NO_REFERENCES, true);
    }
    for (const XCToken& reference : references) {
        XCDriverVariable bound;
        bound.setReference(reference.getText());
        if (!bound.bind())
            return -1;
        XCVirtualVariableCalculated* other = findInGroup(bound.getDriver(), bound.getHandle());
        if (other != nullptr) {
            // An operand not prepared yet gives -1, which evaluate retries later, unless the walk
            // finds a circle. Take A reading B and B reading A: preparing A starts the walk in B
            // with visited = [A], B adds itself and steps into A, whose name is already listed, so
            // the answer is -2.
            if (!other->isPrepared()) {
                std::vector<XCWString> visited(1, m_fullName);
                return other->checkDependencies(visited) == -2 ? -2 : -1;
            }
            if (other->isText() && !isText())
                return -1;
            // Circular is tested before error because prepareLocked sets both flags for a circle;
            // the other order would report it as a plain -1 and lose the distinction.
            if (other->isCircular())
                return -2;
            if (other->isInError())
                return -1;
        }
        VariableInfo info;
        if (!bound.getInfo(info))
            return -1;
        m &= info.flags;
    }
    if (isText() || isSaved())
        addResultBits(m);
    if (isCounter())
        m.set(kFlagForceable);
    out = m;
    // Requests read the flags under the group's variables' lock; the
    // references above are bound without it (they may be the group's own).
    CSyncLock values(&m_group->getDriverMutex());
    if (!values.lock(XCDriver::kLockWaitMs))
        return -1;
    m_variable->setFlags(m);
    return 0;
}

int XCVirtualVariableCalculated::checkDependencies(std::vector<XCWString>& visited) {
    // A prepared variable already carries its verdict, so the walk stops here instead of
    // descending through its operands again.
    if (isPrepared())
        return isCircular() ? -2 : (isInError() ? -1 : 0);
    if (m_formula.isEmpty())
        return -1;
    for (const XCWString& name : visited)
        if (name == m_fullName)
            return -2;
    // The list holds only the path from the start down to this variable, which is why the name is
    // removed again at the end. If A reads B and C and both read D, the second visit to D is no
    // cycle, because D left the list after B's branch. Failures inside the loop leave it by break
    // or by the loop condition, so the removal still happens.
    visited.push_back(m_fullName);
    std::vector<XCToken> references;
    int result = 0;
    if (!formulaReferences(m_formula, references))
        result = -1;
    for (size_t i = 0; result == 0 && i < references.size(); ++i) {
        XCDriverVariable bound;
        bound.setReference(references[i].getText());
        if (!bound.bind()) {
            result = -1;
            break;
        }
        XCVirtualVariableCalculated* other = findInGroup(bound.getDriver(), bound.getHandle());
        // A variable that is not calculated has no formula to follow, so it ends this branch
        // without an error.
        if (other == nullptr)
            continue;
        if (other->isPrepared() && other->isCircular())
            result = -2;
        else if (other->isPrepared() && other->isInError())
            result = -1;
        else
            result = other->checkDependencies(visited);
    }
    visited.pop_back();
    return result;
}

int XCVirtualVariableCalculated::prepare(XCVSFlagSet& out, const XCVSFlagSet& mask) {
    // This answers from the stored flags without taking the mutex and leaves out untouched. To
    // force a new attempt the caller clears FLAG_PREPARED first, as evaluate does.
    if (isPrepared())
        return isCircular() ? -2 : (isInError() ? -1 : 0);
    // Held for the whole preparation, so that evaluateAt on another thread never meets an
    // evaluator being replaced. The mutex is not recursive: nothing called from here may lock this
    // same variable again, which rules out prepare, getProblem and evaluateAt on it.
    std::lock_guard<std::mutex> lock(m_mutex);
    const int result = prepareLocked(out, mask);
    if (!isForced() && !isText()) {
        const XCDriverVirtualCalculatedVariables* group =
            dynamic_cast<const XCDriverVirtualCalculatedVariables*>(m_group);
        if (group != nullptr)
            m_problem.update(group->getSourceFile(), group->formulaOwner(*m_variable), m_formula,
                             result == 0 ? XCWString() : describeProblem(), L"the variable has no value");
    }
    return result;
}

XCWString XCVirtualVariableCalculated::getProblem() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problem.problem();
}

XCWString XCVirtualVariableCalculated::displayName() const {
    XCWString name = m_group->getName();
    name.append(L".");
    name.append(m_variable->getName());
    return name;
}

// A depth-first search: each step follows the formula of the last variable on the path, and a dead
// end is popped before the next reference is tried. On success the path ends with its starting
// variable, so A reading B reading A gives A, B, A.
bool XCVirtualVariableCalculated::extendToCircle(std::vector<XCVirtualVariableCalculated*>& path) {
    std::vector<XCToken> references;
    if (!formulaReferences(path.back()->m_formula, references))
        return false;
    for (const XCToken& reference : references) {
        XCVirtualVariableCalculated* other = nullptr;
        if (!bindCalculated(reference, other) || other == nullptr)
            continue;
        // This test must come before the seen test, because the starting variable is itself on the
        // path and would otherwise be skipped as already seen.
        if (other == this) {
            path.push_back(other);
            return true;
        }
        bool seen = false;
        for (XCVirtualVariableCalculated* on : path)
            seen = seen || on == other;
        // Stops endless recursion in a circle that does not include the start. With A reading B, B
        // reading C and C reading B, the step from C back to B is skipped and the search from A
        // returns false.
        if (seen)
            continue;
        path.push_back(other);
        if (extendToCircle(path))
            return true;
        path.pop_back();
    }
    return false;
}

XCWString XCVirtualVariableCalculated::describeProblem() {
    // The causes are tried from the formula's own text outwards: syntax, then a circle, then the
    // operands, then the stricter live compile. The first one found is the one reported.
    XCWString why = formulaTextProblem(m_formula, true);
    if (!why.isEmpty())
        return why;
    std::vector<XCVirtualVariableCalculated*> path(1, this);
    if (extendToCircle(path)) {
        why = XCWString(L"it reads itself through ");
        for (size_t i = 0; i < path.size(); ++i) {
            if (i > 0)
                why.append(L" -> ");
            why.append(path[i]->displayName());
        }
        return why;
    }
    std::vector<XCToken> references;
    formulaReferences(m_formula, references);
    for (const XCToken& reference : references) {
        XCVirtualVariableCalculated* other = nullptr;
        if (!bindCalculated(reference, other) || other == nullptr || other == this)
            continue;
        // A variable not prepared yet is no problem unless its own
        // formula or one it reads cannot work.
        std::vector<XCWString> visited(1, m_fullName);
        // No test of this variable's own kind is needed: prepare does not ask for a description
        // when the variable is text.
        if (other->isText()) {
            why = XCWString(L"it reads the text variable '");
        } else if (other->isPrepared() ? other->isInError() : other->checkDependencies(visited) != 0) {
            why = XCWString(L"it reads '");
        } else {
            continue;
        }
        why.append(reference.getText());
        why.append(other->isText() ? L"'" : L"', whose formula cannot work");
        return why;
    }
    XCEvaluator live;
    live.setAllowQualifiedReferences(false);
    live.setExpression(m_formula);
    if (live.compile() == -1) {
        why = XCWString(L"a live value reads no engine or past period: ");
        why.append(formulaSyntaxProblem(live));
        return why;
    }
    // Nothing that lasts: a calculated variable it reads was not prepared
    // yet, or a lock was not had in time. The next try tells.
    return XCWString();
}

int XCVirtualVariableCalculated::prepareLocked(XCVSFlagSet& out, const XCVSFlagSet& mask) {
    // Dropped before anything can fail, so a refused formula leaves a null evaluator, which
    // evaluate and evaluateAt both check, and not the program of an earlier attempt.
    m_evaluator.reset();
    if (isForced()) {
        setFlag(FLAG_PREPARED, true);
        setFlag(FLAG_ERROR, false);
        out.set(kFlagForceable);
        addResultBits(out);
        m_variable->setFlags(out);
        return 0;
    }
    XCVSFlagSet local;
    const int result = compile(local, mask);
    if (result != 0) {
        setFlag(FLAG_CIRCULAR, result == -2);
        setFlag(FLAG_ERROR, true);
        // Prepared means that the attempt was made, not that it succeeded. Later prepare calls
        // then return the stored outcome without compiling again.
        setFlag(FLAG_PREPARED, true);
        return result;
    }
    out = local;
    std::unique_ptr<XCEvaluator> evaluator(new XCEvaluator());
    evaluator->setAllowQualifiedReferences(false);
    evaluator->setExpression(m_formula);
    evaluator->setPropertyMask(local);
    evaluator->getPolaca().setColonReferences(false);
    if (evaluator->compile() == -1) {
        // The references carry an engine or GOBACK part, which only the
        // check above accepts: what the compiler left is no program.
        setFlag(FLAG_ERROR, true);
        setFlag(FLAG_PREPARED, true);
        return -1;
    }
    // A live formula has no named formulas to resolve a name: it would
    // never give a value.
    std::vector<XCWString> names;
    evaluator->getPolaca().collectFormulaNames(names);
    if (!names.empty()) {
        setFlag(FLAG_ERROR, true);
        setFlag(FLAG_PREPARED, true);
        return -1;
    }
    // Stored only after every check has passed, so a non-null m_evaluator is a complete program.
    m_evaluator = std::move(evaluator);
    setFlag(FLAG_PREPARED, true);
    setFlag(FLAG_ERROR, false);
    return 0;
}

bool XCVirtualVariableCalculated::evaluate(const XCVSFlagSet& mask) {
    // Cleared before the first early return, so a cycle that gives no value leaves nothing from
    // the previous cycle for publish to send.
    m_pendingResult.reset();
    m_forgetReading = false;
    m_lacksValue = false;
    if (isCircular() || m_gateRefused)
        return false;
    bool conditionHolds = true;
    if (!m_conditionReference.isEmpty()) {
        XCDriverVariable condition;
        condition.setReference(m_conditionReference);
        if (!condition.bind())
            return false;
        XCValue value;
        condition.getValue(value);
        // Only exactly 1.0 opens the condition; an empty value, 0 or 2 keeps it closed.
        conditionHolds = value.getType() != XCValue::TypeEmpty && value.getDouble() == 1.0;
        // A counter goes on even when closed, so that its reading keeps moving. If the last
        // reading was 100 and a closed cycle reads 130, publish forgets the 100 and 130 becomes
        // the new base; an open cycle reading 135 then adds 5, not 35.
        if (!conditionHolds && !isCounter())
            return false;
    }
    if (isInError()) {
        // Without clearing the flag, prepare would return the stored error at once. The call must
        // also stay ahead of the lock below, since prepare takes the same mutex.
        setFlag(FLAG_PREPARED, false);
        XCVSFlagSet flags;
        if (prepare(flags, mask) != 0)
            return false;
    }
    if (!isForced()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_evaluator)
            return false;
        XCVSValue* result = nullptr;
        int kind = 0;
        const int code = m_evaluator->getPolaca().evaluate(result, kind);
        // Ownership is taken before the code is looked at, so a result returned along with a
        // failure is freed too.
        std::unique_ptr<XCVSValue> owned(result);
        // An operand without a value (its device out of reach, a variable
        // not read yet) leaves a measured variable without one as well; a
        // running total keeps its value and goes on from its reading.
        m_lacksValue = code == XCPolaca::kCodeMissingValue && !isIncremental() && !isText();
        if (code != 0 || !owned)
            return false;
        m_pendingResult = std::move(owned);
        m_forgetReading = isCounter() && !conditionHolds;
        return true;
    }
    // A forced variable without a value (its first-value formula cannot
    // work and nobody forced one yet) stays without one.
    if (isText() || m_variable->getValueStatus() == 0)
        return false;
    // A forced variable is not computed: its present value becomes the pending result, so publish
    // handles it the same way as a formula's result.
    double current = 0.0;
    m_variable->getValueDouble(current);
    m_pendingResult.reset(new XCVSValueDOUBLE(current));
    m_forgetReading = isCounter() && !conditionHolds;
    return true;
}

bool XCVirtualVariableCalculated::publish() {
    if (!m_pendingResult)
        return false;
    // The reading must be forgotten before setValueFrom, which would otherwise count the increase
    // since then. The cast is unchecked: the constructor's counter argument may be true only for a
    // variable that really is an XCVSVariableCounter.
    if (m_forgetReading && isCounter())
        static_cast<XCVSVariableCounter*>(m_variable)->forgetReading();
    m_forgetReading = false;
    const bool answer = m_variable->setValueFrom(*m_pendingResult);
    m_pendingResult.reset();
    return answer;
}

bool XCVirtualVariableCalculated::evaluateAt(const LoggerDataRecord* record, const XCLoggerData& data,
                                             double& out, XCPolacaRowScope* scope) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unlike evaluate, a history request does not retry a failed preparation; it returns false and
    // leaves out unchanged.
    if (isInError() || !m_evaluator)
        return false;
    XCPolaca& program = m_evaluator->getPolaca();
    if (record != nullptr) {
        program.setLoggerInfo(&data.info());
        program.setRow(record);
        program.setRowScope(scope);
    }
    program.setPeriod(data.requestedBegin(), data.requestedEnd());
    double value = 0.0;
    int kind = 0;
    const int code = program.evaluateDouble(value, kind);
    // The program is shared with the live cycle, so the pointers to the caller's record, info and
    // scope are removed before the mutex is released. This happens ahead of the test of code, so a
    // failed evaluation cleans up as well.
    program.setLoggerInfo(nullptr);
    program.setRow(nullptr);
    program.setRowScope(nullptr);
    if (code != 0)
        return false;
    out = value;
    return true;
}
