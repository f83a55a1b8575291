/*
 * Keeps one driver's identity texts, switches and variable table, and lets polls and requests
 * share them under several locks. Identity texts have identityMutex, the value of STATUS and the
 * cached variable pointers have statusMutex, the other values have driverMutex, and the
 * out-of-reach notice has reachMutex. A status written through setStatus flows on to tellReach
 * and, when the device goes out of reach, to an event and to invalidating the values. Values to be
 * sent to a device enter through forceVariable, which raises pendingWrites, while setVariableValue
 * changes only the table. Construction joins the driver registry and destruction leaves it;
 * loadConfig then replaces the default identity.
 */
#include "drivers/framework/XCDriver.h"

#include <cstdarg>
#include <cwchar>
#include <exception>

#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "events/system/SystemEventDriverCommunicationError.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsIterator.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Stands for "no revision". The constructor and revisionFromText both use it, so a new driver and
// one whose configuration has an empty revision hold the same text.
const wchar_t kNullGuidText[] = L"00000000-0000-0000-0000-000000000000";

// The two codes whose values mirror the name and description. setStatus (when it walks the whole
// table) and resetAllVariables skip them, because these texts come from the configuration and no
// reading would bring them back.
bool isStateVariable(uint32_t code) {
    return code == kCodeName || code == kCodeDescription;
}

// Runs one retry loop: build, execute with an answer, stop at the first OK.
template <typename Build>
bool runWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int tries, Build build) {
    if (!line)
        return false;
    // The request is built anew on each pass. With tries at zero or below the loop never runs and
    // the result is false with nothing sent.
    for (int i = 0; i < tries; ++i) {
        // A refused build ends the loop at once, since the same arguments would be given to the
        // next try. Only an executed request whose status is not OK is repeated.
        if (!build())
            return false;
        line->execute(&transaction, true);
        if (transaction.getStatus() == XCDeviceTransaction::OK)
            return true;
    }
    return false;
}

} // namespace

XCDriver::XCDriver(XCDriverVars* table, int driverKind)
    : variables(table), cachedStatusVariable(nullptr), cachedLastReadingVariable(nullptr),
      cachedPollingTimeVariable(nullptr), pendingWrites(false), commEnabled(true), historic(true),
      visible(true), prepareCycleFlag(false), kind(driverKind) {
    // This check comes before the table is first used and before the driver joins the registry, so
    // a null table leaves no half-built driver registered. The destructor does not run for a
    // constructor that throws.
    if (!table)
        throw Domain::CoreExceptionNS::CoreException(0);
    variables->createVariables();
    id.assign(L"DefaultId");
    name.assign(L"DefaultName");
    revision.assign(kNullGuidText);
    // The selection set starts as the mask of "other categories", which is
    // empty.
    changeGuid.generate();
    // Joined last, when the table has its variables and the identity its defaults, so a driver
    // found through the registry already has both.
    XCDriverRegistry::join(this, kind);
}

XCDriver::~XCDriver() {
    // Leaves the registry first, while the table, the mutexes and the identity are still whole.
    XCDriverRegistry::leave(this);
    // A device removed (or rebuilt by a reload) while it did not answer is
    // no longer anybody's fault: its notice goes without a line, and a new
    // device of its id that does not answer is named anew.
    std::lock_guard<std::mutex> guard(reachMutex);
    // An empty cause means that no notice is standing, so there is nothing to withdraw. The cause
    // and holder must be the ones the notice was raised with.
    if (!reachCause.isEmpty())
        clearDataStop(reachCause, reachHolder, XCWString());
}

// ------------------------------------------------------------ status codes

const char* XCDriver::statusName(int status) {
    switch (status) {
    case STATUS_OK:
        return "STATUS_OK";
    case STATUS_NOINIT:
        return "STATUS_NOINIT";
    case STATUS_ZMODEM:
        return "STATUS_ZMODEM";
    case STATUS_BADCONNECTION:
        return "STATUS_BADCONNECTION";
    case STATUS_PLAY:
        return "STATUS_PLAY";
    case STATUS_STOP:
        return "STATUS_STOP";
    case STATUS_DOWNLOAD_FILE:
        return "STATUS_DOWNLOAD_FILE";
    case STATUS_BADPHASE:
        return "STATUS_BADPHASE";
    case STATUS_COMM_DISABLED:
        return "STATUS_COMM_DISABLED";
    case STATUS_BADVERSION:
        return "STATUS_BADVERSION";
    case STATUS_BATTERY_WARNING:
        return "STATUS_BATTERY_WARNING";
    case STATUS_SDERROR:
        return "STATUS_SDERROR";
    case STATUS_WARNING:
        return "STATUS_WARNING";
    case STATUS_REFUSED:
        return "STATUS_REFUSED";
    // Every value without a case above lands here, so the returned text alone does not tell 34
    // from an unlisted number.
    default:
        return "STATUS_TIMEOUT";
    }
}

// Results are matched as whole numbers, not bit by bit: 4097 gives 35096 and 4098 gives 35097, but
// 4099, which has the bits of both, falls to the default 35101. Zero means there is no text to
// show, as for a finished request.
int XCDriver::requestResultTextId(int result) {
    switch (result) {
    case REQUEST_DONE:
        return 0;
    case 4097:
        return 35096;
    case 4098:
        return 35097;
    case 4100:
        return 35095;
    case 4104:
        return 35098;
    case 4112:
        return 35099;
    case 4128:
        return 35100;
    case 4160:
        return 35268;
    case 4224:
        return 35437;
    case 4352:
        return 38436;
    case 4368:
        return 39599;
    case 4608:
        return 38437;
    case 5120:
        return 38438;
    default:
        return 35101;
    }
}

// ------------------------------------------------------------------ retries

bool XCDriver::readRegistersWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int slave,
                                      int first, int count, int function, int tries) {
    // The lambda captures the arguments by reference and runs inside this call only. The
    // transaction belongs to the caller and, after true, is left as the successful try left it.
    return runWithRetry(transaction, line, tries,
                        [&] { return transaction.buildReadRegisters(slave, first, count, function); });
}

bool XCDriver::readBitsWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int slave,
                                 int first, int count, int function, int tries) {
    return runWithRetry(transaction, line, tries,
                        [&] { return transaction.buildReadBits(slave, first, count, function); });
}

bool XCDriver::writeRegistersWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int slave,
                                       int first, int count, const uint8_t* data, int function, int tries) {
    // The data is read again for each try, so it must stay valid and unchanged until this returns.
    // A write whose status is not OK is sent again, so a device may receive the same write more
    // than once.
    return runWithRetry(transaction, line, tries,
                        [&] { return transaction.buildWriteRegisters(slave, first, count, data, function); });
}

// ------------------------------------------------------------- use permits

bool XCDriver::acquireUse(int timeoutMs) {
    // Each true must be paired with one releaseUse, on every way out of the caller. The methods
    // here give up and return an empty result when the permit does not come in time.
    return uses.acquire(timeoutMs);
}

bool XCDriver::releaseUse() {
    return uses.release();
}

void XCDriver::acquireAllUses() {
    uses.acquireAll();
}

void XCDriver::releaseAllUses() {
    uses.releaseAll();
}

// Bounds the wait for a lock, so that a stuck holder costs the caller a log line and a failed call
// rather than a blocked thread. The lock object belongs to the caller and is held until the
// caller's scope ends. getName takes identityMutex, which therefore comes after whichever lock is
// being waited for.
bool XCDriver::lockOrReport(CSyncLock& lock, const wchar_t* what) const {
    if (lock.lock(kLockWaitMs))
        return true;
    XCWString driverName = getName();
    logMessage(LogErr, L"Driver '%ls': %ls lock not taken in time", driverName.data(), what);
    return false;
}

// --------------------------------------------------------------- the table

bool XCDriver::clearVariables() {
    CSyncLock status(&statusMutex);
    lockOrReport(status, L"status");
    // These pointers lead into the table, so they are dropped before it is cleared; the next
    // status access looks the variables up again.
    cachedStatusVariable = nullptr;
    cachedLastReadingVariable = nullptr;
    cachedPollingTimeVariable = nullptr;
    return variables->clear(false);
}

XCVSVariable* XCDriver::findVariableByCode(uint32_t code) const {
    return variables->findVariable(code);
}

XCVSVariable* XCDriver::findVariableByHandle(VariableHandle handle) const {
    // A handle carries the variable's code, so it is resolved against the table at each call
    // instead of keeping a pointer that a removal could leave dangling.
    return variables->findVariable(handleCode(handle));
}

bool XCDriver::hasVariableHandle(VariableHandle handle) const {
    return variables->containsCode(handleCode(handle));
}

// A null name and an unknown name both give kNoCode, so callers need a single test.
uint32_t XCDriver::getVariableCode(const wchar_t* variableName) const {
    XCVSVariable* variable = variableName ? variables->findVariableByName(variableName) : nullptr;
    return variable ? variable->getCode() : kNoCode;
}

XCVSVariable* XCDriver::findVariableByFields(int32_t mode, int32_t family, int32_t valueType, int32_t phase,
                                             int32_t balance) const {
    XCDriverVarsIterator cursor;
    cursor.initByFields(variables.get(), mode, family, valueType, phase, balance);
    // Gives what the cursor stands on right after it is set up; it is never advanced, so further
    // matches are not seen.
    return *cursor;
}

XCVSVariable* XCDriver::findVariableByParts(int32_t family, int32_t cardinal) const {
    XCDriverVarsIterator cursor;
    cursor.initByFieldsMode7(variables.get(), family, cardinal, 0, 0, 0);
    return *cursor;
}

XCWString XCDriver::variableNameByParts(int32_t family, int32_t cardinal) {
    XCWString name;
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return name;
    // The name is copied while the use is held, and the caller never gets the variable's pointer.
    // An empty name means either no such variable or no permit in time.
    if (const XCVSVariable* variable = findVariableByParts(family, cardinal))
        name = variable->getName();
    releaseUse();
    return name;
}

bool XCDriver::removeVariable(uint32_t code) {
    if (code == kCodeStatus || code == kCodeLastReadingTime || code == kCodeLinePollingTime) {
        CSyncLock status(&statusMutex);
        lockOrReport(status, L"status");
        // Only the pointer to the variable being removed is dropped, and before the removal, since
        // it would otherwise point to a variable no longer in the table. Removing the last reading
        // time, for instance, leaves the cached STATUS pointer in use.
        if (code == kCodeStatus)
            cachedStatusVariable = nullptr;
        else if (code == kCodeLastReadingTime)
            cachedLastReadingVariable = nullptr;
        else
            cachedPollingTimeVariable = nullptr;
    }
    return variables->removeVariable(code);
}

XCVSVariable* XCDriver::findVariable(const wchar_t* variableName) const {
    return variableName ? variables->findVariableByName(variableName) : nullptr;
}

XCVSVariable* XCDriver::findVariableByStoreCode(int32_t storeCode) const {
    return variables->findByStdCode(storeCode);
}

// ---------------------------------------------------------------- registry

void XCDriver::registerName() {
    // A step apart from the join in the constructor, because at that point the driver still
    // carries the default id and name.
    XCDriverRegistry::enter(this);
}

// ---------------------------------------------------------------- identity

void XCDriver::storeIdentityText(XCWString& field, const wchar_t* text) {
    CSyncLock lock(&identityMutex);
    // The wait has no bound, so there is no result to test. That is bearable because the lock
    // covers just the copy of one text and no other lock is taken under it.
    lock.lock(CSyncObject::WAIT_FOREVER);
    field.assign(text);
}

XCWString XCDriver::readIdentityText(const XCWString& field) const {
    CSyncLock lock(&identityMutex);
    lock.lock(CSyncObject::WAIT_FOREVER);
    // The copy is made before the lock's destructor runs, so the caller gets a text of its own
    // that a later setter cannot change.
    return field;
}

void XCDriver::writeTextVariable(uint32_t code, const wchar_t* text) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    // A table without this variable is no error, as the field read by getName or getDescription is
    // already stored. Null text becomes an empty value.
    if (XCVSVariable* variable = variables->findVariable(code))
        variable->setValueWChars(text ? text : L"");
}

void XCDriver::setId(const wchar_t* text) {
    storeIdentityText(id, text);
}

XCWString XCDriver::getId() const {
    return readIdentityText(id);
}

void XCDriver::setRevision(const wchar_t* text) {
    storeIdentityText(revision, text);
}

XCWString XCDriver::getRevision() const {
    return readIdentityText(revision);
}

void XCDriver::setName(const wchar_t* text) {
    // The field comes first under identityMutex, then the variable under driverMutex, one after
    // the other and never nested.
    storeIdentityText(name, text);
    writeTextVariable(kCodeName, text);
}

XCWString XCDriver::getName() const {
    return readIdentityText(name);
}

void XCDriver::setDescription(const wchar_t* text) {
    storeIdentityText(description, text);
    writeTextVariable(kCodeDescription, text);
}

XCWString XCDriver::getDescription() const {
    return readIdentityText(description);
}

void XCDriver::setSelectionFlags(const XCVSFlagSet& flags) {
    // The whole set is stored as one integer in a single step, so a reader sees the old set or the
    // new one and never a mixture.
    selectionFlags.store(flags.to_ullong());
}

// The argument list must end with -1, or the loop reads past the arguments. The call replaces the
// set rather than adding to it: 3, 5, -1 stores 8 + 32 = 40, and -1 alone stores an empty set.
void XCDriver::setSelectionFlagBits(int first, ...) {
    XCVSFlagSet flags;
    va_list bits;
    va_start(bits, first);
    try {
        for (int bit = first; bit != -1; bit = va_arg(bits, int))
            flags.set(static_cast<size_t>(bit));
    } catch (...) {
        // va_end has to run on this way out too, before the exception goes on to the caller.
        va_end(bits);
        // The bits before the bad one stay set.
        selectionFlags.store(flags.to_ullong());
        throw;
    }
    va_end(bits);
    selectionFlags.store(flags.to_ullong());
}

// Gives the driver a new GUID, so whoever kept an earlier getChangeGuid result finds a difference.
// It is generated outside the lock and only its copy is made under identityMutex.
void XCDriver::markChanged() {
    XCGuid fresh;
    fresh.generate();
    setChangeGuid(fresh);
}

XCGuid XCDriver::getChangeGuid() const {
    CSyncLock lock(&identityMutex);
    lock.lock(CSyncObject::WAIT_FOREVER);
    return changeGuid;
}

void XCDriver::setChangeGuid(const XCGuid& guid) {
    CSyncLock lock(&identityMutex);
    lock.lock(CSyncObject::WAIT_FOREVER);
    changeGuid = guid;
}

// ------------------------------------------------------------------ status

XCVSVariable* XCDriver::statusVariable() {
    // Call with statusMutex held, since this may write the cached pointer. A failed look-up is not
    // remembered and is tried again next time. The same holds for lastReadingVariable and
    // pollingTimeVariable.
    if (!cachedStatusVariable)
        cachedStatusVariable = variables->findVariableByName(L"STATUS");
    return cachedStatusVariable;
}

XCVSVariable* XCDriver::lastReadingVariable() {
    if (!cachedLastReadingVariable)
        cachedLastReadingVariable = variables->findVariableByName(L"VDTTM");
    return cachedLastReadingVariable;
}

XCVSVariable* XCDriver::pollingTimeVariable() {
    if (!cachedPollingTimeVariable)
        cachedPollingTimeVariable = variables->findVariable(kCodeLinePollingTime);
    return cachedPollingTimeVariable;
}

// Three results are not a device's status: 0 when the permit or the lock is not obtained in time,
// and STATUS_NO_STATUS_VARIABLE when the table has no STATUS. The use is taken before the lock and
// given back after it.
int XCDriver::getStatus() {
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return 0;
    int status = 0;
    {
        CSyncLock lock(&statusMutex);
        if (lockOrReport(lock, L"status")) {
            status = STATUS_NO_STATUS_VARIABLE;
            if (XCVSVariable* variable = statusVariable())
                variable->getValueInt(status);
        }
    }
    releaseUse();
    return status;
}

namespace {

// The statuses of a device nothing can read now: time-out (34) and a line
// that cannot be used (18).
bool isOutOfReachStatus(int status) {
    return status == XCDriver::STATUS_TIMEOUT || status == XCDriver::STATUS_BADCONNECTION;
}

} // namespace

void XCDriver::tellReach(int previous, int status) {
    // What a device out of reach stops (its values are no values, formulas
    // over it get no sample) is named on the daemon's error output once when
    // it stops answering, and once when it answers again. A status that says
    // nothing of an answer (not started yet, stopped, polling disabled)
    // leaves the notice as it is.
    if (tellsItsOwnReach())
        return;
    const bool out = isOutOfReachStatus(status);
    // A repeated status is not told again, but a change between the two out-of-reach statuses is.
    // Going from 34 to 18 raises the notice again under the same cause with the new status name.
    if (out && previous == status)
        return;
    if (!out && (status == STATUS_NOINIT || status == STATUS_STOP || status == STATUS_COMM_DISABLED ||
                 status == STATUS_NO_STATUS_VARIABLE))
        return;
    std::lock_guard<std::mutex> guard(reachMutex);
    // The device was not out of reach before, so an ordinary good status ends here without a line.
    if (!out && reachCause.isEmpty())
        return;
    const XCWString id = getId();
    XCWString line(L"Device '");
    line.append(getName());
    line.append(L"' (");
    line.append(id);
    line.append(out ? L") does not answer: its values show no value until it answers again ("
                    : L") answers again (");
    line.append(XCWString(statusName(status)));
    line.append(L")");
    if (out) {
        if (reachCause.isEmpty()) {
            // Cause and holder are fixed when the notice is first raised and kept until it is
            // cleared. A driver renamed or given another id meanwhile still clears the notice it
            // raised. The name serves as holder when the id is empty.
            reachHolder = id.isEmpty() ? getName() : id;
            reachCause = concat(XCWString(L"device out of reach: "), reachHolder);
        }
        raiseDataStop(reachCause, reachHolder, line);
    } else {
        clearDataStop(reachCause, reachHolder, line);
        reachCause = XCWString();
        reachHolder = XCWString();
    }
}

// False does not always mean that the status was refused: after it is written, a lock not obtained
// or a missing last reading variable also gives false, with the values left as they were.
bool XCDriver::setStatus(int status) {
    int previous = 0;
    {
        CSyncLock lock(&statusMutex);
        if (!lockOrReport(lock, L"status"))
            return false;
        XCVSVariable* variable = statusVariable();
        if (!variable)
            return false;
        // The old value is read under the same lock as the write, so two concurrent callers cannot
        // both see the same transition.
        variable->getValueInt(previous);
        variable->setValueInt(status);
    }
    // Called after statusMutex is released, because it takes reachMutex and identityMutex and
    // reports to the outside.
    tellReach(previous, status);
    // What follows belongs to a change of status. A device that stays at 34 poll after poll is
    // logged, recorded and invalidated once, whereas 34 followed by 18 invalidates the values
    // again.
    if (!isOutOfReachStatus(status) || previous == status)
        return true;

    if (status == STATUS_TIMEOUT) {
        XCWString driverName = getName();
        logMessage(LogAlert, L"Driver '%ls' goes to TIMEOUT status (communication error possible)!",
                   driverName.data());
        try {
            XCSystemEventsServer::instance().post(new SystemEventDriverCommunicationError(), driverName);
        } catch (const Domain::CoreExceptionNS::CoreException&) {
            // Without a recorder (a driver used outside the engine) the event
            // has nowhere to go; the values are invalidated all the same.
            logMessage(LogErr, L"Driver '%ls': communication error event not recorded", driverName.data());
        }
    }
    // Nothing measures the values now: they are no values until the next
    // reading sets them again (the status and the last reading time stay).
    std::vector<uint32_t> codes;
    // True with an empty list means the whole table, true with codes means just those, and false
    // leaves the values untouched.
    if (!getVariableCodes(codes))
        return true;
    {
        CSyncLock lock(&statusMutex);
        if (!lockOrReport(lock, L"status") || !lastReadingVariable())
            return false;
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    if (codes.empty()) {
        for (auto& entry : *variables) {
            const uint32_t code = entry.first;
            // The line polling time is not among the exceptions, so it loses its value with the
            // measurements.
            if (!isStateVariable(code) && code != kCodeStatus && code != kCodeLastReadingTime)
                entry.second->invalidateValue();
        }
    } else {
        for (uint32_t code : codes) {
            // Name and description are not excepted in this branch, so a list that holds their
            // codes has them invalidated too. Codes absent from the table are passed over.
            if (code == kCodeStatus || code == kCodeLastReadingTime)
                continue;
            if (XCVSVariable* variable = variables->findVariable(code))
                variable->invalidateValue();
        }
    }
    return true;
}

void XCDriver::setLastReadingTime(const XCDateTime& time) {
    XCVSVariable* variable;
    {
        // Two locks in turn: statusMutex for the cached pointer, then driverMutex for the value,
        // which is the lock that readers of this variable by handle take. The first is released
        // before the second is requested.
        CSyncLock lock(&statusMutex);
        if (!lockOrReport(lock, L"status"))
            return;
        variable = lastReadingVariable();
    }
    if (!variable)
        return;
    CSyncLock values(&driverMutex);
    if (lockOrReport(values, L"variable"))
        variable->setValueDate(time);
}

bool XCDriver::getVariableCodes(std::vector<uint32_t>& codes) {
    codes.clear();
    return true;
}

// ------------------------------------------------------ variables by handle

template <typename Result, typename Body>
Result XCDriver::underVariableLock(XCVSVariable* variable, Result fallback, Body body) {
    // A null variable and a lock not taken in time both give the fallback, so the caller cannot
    // tell them apart. The variable may therefore come straight from a look-up without a test.
    if (!variable)
        return fallback;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return fallback;
    return body();
}

// The value of STATUS has one lock, statusMutex, whichever way it is read or
// written (getStatus and setStatus, or by its handle like any value); every
// other value has driverMutex.
template <typename Result, typename Body>
Result XCDriver::underValueLock(XCVSVariable* variable, Result fallback, Body body) {
    if (!variable)
        return fallback;
    const bool status = variable->getCode() == kCodeStatus;
    CSyncLock values(status ? &statusMutex : &driverMutex);
    if (!lockOrReport(values, status ? L"status" : L"variable"))
        return fallback;
    return body();
}

std::shared_ptr<const XCDriver::VariableNameList> XCDriver::variableNames() {
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return nullptr;
    // The use is given back however the walk ends.
    struct UseHeld {
        XCDriver* driver;
        ~UseHeld() { driver->releaseUse(); }
    } held{this};
    // The stamp is read before the walk. If the table changes during it, the list is filed under
    // the older stamp and the next call builds it again; a stamp read afterwards could mark an
    // outdated list as current.
    const uint64_t stamp = variableNamesStamp();
    std::lock_guard<std::mutex> guard(variableNamesMutex);
    if (variableNamesList == nullptr || variableNamesListStamp != stamp) {
        // A new list beside the old one: callers still walking the old one
        // keep it until they let it go.
        std::shared_ptr<VariableNameList> names = std::make_shared<VariableNameList>();
        // Each name is copied, so the list stays usable after its variable is removed from the
        // table.
        for (auto it = variablesByNameBegin(); it != variablesByNameEnd(); ++it)
            names->push_back(XCWString(it->first.data()));
        variableNamesList = std::move(names);
        variableNamesListStamp = stamp;
    }
    return variableNamesList;
}

bool XCDriver::getVariableHandle(const wchar_t* variableName, VariableHandle& handle) {
    if (!variableName)
        return false;
    // lookupMutex is taken first and driverMutex inside it; code that needs both must keep this
    // order.
    CSyncLock lock(&lookupMutex);
    if (!lockOrReport(lock, L"look-up"))
        return false;
    XCVSVariable* variable = variables->findVariableByName(variableName);
    // A model's identification enables and disables variables under
    // driverMutex from the poll.
    if (!underVariableLock(variable, false, [&] { return variable->getEnabled(); }))
        return false;
    // The handle is written only on success; an unknown or disabled variable leaves the caller's
    // handle as it was.
    handle = makeHandle(variable->getCode());
    return true;
}

int XCDriver::getVariableStatusByHandle(VariableHandle handle) {
    return getVariableStatus(findVariableByHandle(handle));
}

int XCDriver::getVariableStatus(XCVSVariable* variable) {
    // Zero is also the answer for an unknown variable and for a lock not taken in time.
    return underValueLock(variable, 0, [&] { return static_cast<int>(variable->getValueStatus()); });
}

bool XCDriver::isVariableEnabledByHandle(VariableHandle handle) {
    XCVSVariable* variable = findVariableByHandle(handle);
    return underVariableLock(variable, false, [&] { return variable->getEnabled(); });
}

bool XCDriver::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    return getVariableValue(findVariableByHandle(handle), out);
}

bool XCDriver::getVariableValue(XCVSVariable* variable, XCValue& out) {
    // On false, out is left untouched, because it is filled only under the lock.
    return underValueLock(variable, false, [&] {
        variable->getValueVariant(out);
        return true;
    });
}

bool XCDriver::forceVariableDouble(VariableHandle handle, double value) {
    XCValue number;
    number.setDouble(value);
    return forceVariableByHandle(handle, number);
}

bool XCDriver::forceVariableByHandle(VariableHandle handle, const XCValue& value) {
    XCVSVariable* variable = findVariableByHandle(handle);
    return underVariableLock(variable, false, [&] { return forceVariable(variable, value); });
}

bool XCDriver::setVariableDouble(VariableHandle handle, double value) {
    XCValue number;
    number.setDouble(value);
    // The qualified name runs this class's version even if a derived class overrides it, whereas
    // forceVariableDouble calls its counterpart unqualified.
    return XCDriver::setVariableValueByHandle(handle, number);
}

bool XCDriver::setVariableValueByHandle(VariableHandle handle, const XCValue& value) {
    XCVSVariable* variable = findVariableByHandle(handle);
    return variable ? setVariableValue(variable, value) : false;
}

bool XCDriver::setVariableValue(XCVSVariable* variable, const XCValue& value) {
    // Changes the table only: pendingWrites is not raised. Setting STATUS this way also bypasses
    // setStatus, so no notice, event or invalidation follows.
    return underValueLock(variable, false,
                          [&] { return variable->getEnabled() && variable->setValueVariant(value); });
}

int XCDriver::getVariableCount() const {
    return static_cast<int>(variables->variableCount());
}

// Units, factors, decimals and flags are set by a model's identification
// (and a calculated group's flags by its worker) under driverMutex.
bool XCDriver::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    return variables->getVariableInfo(handleCode(handle), out);
}

bool XCDriver::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    return variables->getVariableInfoWithRange(handleCode(handle), out);
}

// Works in two passes because STATUS has its own mutex, and the locks are not nested. If the first
// lock fails nothing is reset; if the second fails the other variables are already reset although
// the result is false. A table without STATUS still gives true.
bool XCDriver::resetAllVariables() {
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        for (auto& entry : *variables)
            if (!isStateVariable(entry.first) && entry.first != kCodeStatus)
                entry.second->reset();
    }
    CSyncLock status(&statusMutex);
    if (!lockOrReport(status, L"status"))
        return false;
    if (XCVSVariable* variable = statusVariable())
        variable->reset();
    return true;
}

bool XCDriver::resetVariable(VariableHandle handle) {
    XCVSVariable* variable = findVariableByHandle(handle);
    // Takes the value away through invalidateValue, the call setStatus uses for an unreachable
    // device, not through reset as resetAllVariables does.
    return underValueLock(variable, false, [&] { return variable->invalidateValue(); });
}

bool XCDriver::forceVariableByCode(VariableHandle handle, const XCValue& value) {
    XCVSVariable* variable = findVariableByHandle(handle);
    // Unlike forceVariableByHandle, this takes no driverMutex around forceVariable; locking is
    // left to the caller.
    return variable ? forceVariable(variable, value) : false;
}

bool XCDriver::forceVariable(XCVSVariable* variable, const XCValue& value) {
    if (!variable)
        return false;
    if (!variable->getEnabled()) {
        logMessage(LogAlert, L"Variable '%ls' is not enabled (won't be changed)!",
                   variable->getName().data());
        return false;
    }
    if (!variable->isForceable()) {
        logMessage(LogAlert, L"Variable '%ls' is not forceable (won't be changed)!",
                   variable->getName().data());
        return false;
    }
    // A value the variable cannot take is not queued: nothing would be sent.
    if (!variable->setForcedVariant(value))
        return false;
    // Raised after the forced value is stored, so whoever sees the flag finds a value to send.
    pendingWrites.store(true);
    logMessage(LogEmerg, L"Variable '%ls' is about to be changed...", variable->getName().data());
    return true;
}

// ----------------------------------------------------------- configuration

XCWString XCDriver::revisionFromText(const XCWString& text) {
    return text.isEmpty() ? XCWString(kNullGuidText) : text;
}

// A null element changes nothing and gives 0. A missing text child loads as empty, so an element
// without a name replaces "DefaultName" with an empty name instead of keeping it.
int XCDriver::loadConfig(const XmlNode* element) {
    if (!element)
        return 0;
    XCWString text;
    element->getChildText(text, L"id", L"");
    setId(text.data());
    element->getChildText(text, L"revision", L"");
    setRevision(revisionFromText(text).data());
    element->getChildText(text, L"name", L"");
    setName(text.data());
    element->getChildText(text, L"description", L"");
    setDescription(text.data());
    // An absent switch counts as on, and one that is present is on only with the text "T". So "F",
    // an empty text or "true" each turn it off. The two switches below follow the same rule.
    setCommEnabled(element->childTextEquals(L"commEnabled", L"T") || !element->findNode(L"commEnabled"));
    setHistoric(element->childTextEquals(L"historic", L"T") || !element->findNode(L"historic"));
    setVisible(element->childTextEquals(L"visible", L"T") || !element->findNode(L"visible"));
    return 1;
}

int XCDriver::saveConfig(XmlNode* element) const {
    if (!element)
        return 0;
    // Writes the children that loadConfig reads, with the switches always explicit. A driver
    // without a revision saves the null GUID text, which loads back as the same revision.
    element->setChildText(L"id", getId());
    element->setChildText(L"revision", getRevision());
    element->setChildText(L"name", getName());
    element->setChildText(L"description", getDescription());
    element->setChildText(L"commEnabled", isCommEnabled() ? L"T" : L"F");
    element->setChildText(L"historic", isHistoric() ? L"T" : L"F");
    element->setChildText(L"visible", isVisible() ? L"T" : L"F");
    return 1;
}

bool XCDriver::matchesConfig(const XmlNode* element, bool compareType) const {
    // Without the type comparison any element is accepted, even null, as there is nothing else to
    // compare here.
    if (!compareType)
        return true;
    if (!element)
        return false;
    XCWString text;
    element->getChildText(text, L"driver", L"");
    const wchar_t* type = getType();
    // A driver without a type matches an element whose "driver" child is absent or empty.
    return text.equals(type ? type : L"");
}

// ---------------------------------------------------- descriptions, hooks

int XCDriver::writeImagesStatusXml(XCString& out) {
    // The text is emptied so that nothing from an earlier use of the string remains. Here and in
    // writeDevicesXml an empty text counts as success, while writeDeviceInfoXml and
    // writeExtraInfoXml return 0 with it.
    out.assign("");
    return 1;
}

bool XCDriver::writeDevicesXml(XCString& out, bool byDriver) {
    (void)byDriver;
    out.assign("");
    return true;
}

int XCDriver::writeDeviceInfoXml(XCString& out) {
    out.assign("");
    return 0;
}

int XCDriver::writeExtraInfoXml(XCString& out) {
    out.assign("");
    return 0;
}

void XCDriver::splitQualifiedName(const XCWString& qualified, XCWString& head, XCWString& tail) const {
    splitAtDot(qualified, head, tail, false);
}

bool XCDriver::isOwnerOfQualifiedName(const XCWString& qualifiedName, const XCWString* driverKey) {
    XCWString owner;
    if (driverKey) {
        XCDriver* driver = findDriver(*driverKey);
        if (!driver)
            return false;
        owner = driver->getName();
        // findDriver hands the driver over held, so it must be given back. The name is copied
        // first, and the pointer is not used afterwards.
        releaseDriver(driver);
    } else {
        owner = getName();
    }
    // The owner's name and a dot begin the qualified name: an owner whose
    // name holds a dot (the events variables device of an event named with
    // one) owns its variables too.
    const int32_t length = owner.length();
    // The length test comes before the index it protects. For owner "Line.A", length 6,
    // "Line.A.V1" has its dot at index 6 and goes on to the comparison, while "Line.AB.V1" has a B
    // there and is refused. An empty owner name owns nothing.
    if (length <= 0 || qualifiedName.length() <= length || qualifiedName.data()[length] != L'.')
        return false;
    return std::wcsncmp(qualifiedName.data(), owner.data(), static_cast<size_t>(length)) == 0;
}
