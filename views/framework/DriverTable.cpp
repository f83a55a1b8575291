/*
 * Holds one set of callbacks per device type code and routes a call for a driver to the functions
 * of its type. runViewRegistrations empties the table, lets the listed groups fill it through the
 * register functions, then hands the filled entries to the driver-type registry. From then on a
 * call-through looks up the driver's entry, takes the one slot it needs and calls it. View,
 * view-stream and selection builders run inside guardedViewCall, which turns a failure into a
 * result code; the other callbacks are called directly, so an exception from them reaches the
 * caller.
 */
#include "views/framework/DriverTable.h"

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"

#include <exception>

DriverTableEntry driverTable[kDriverTableSize] = {};

namespace {

// The pointer to member picks the slot, so one body serves all the setters. Callback is deduced
// from both the slot and the function, so a function of another slot's type does not compile. Code
// 250 is the last one stored; 251 gives 0 and leaves the table as it was.
template <typename Callback>
int storeDriverTableSlot(unsigned code, Callback DriverTableEntry::*slot, Callback f) {
    if (code >= kDriverTableSize)
        return 0;
    driverTable[code].*slot = f;
    return 1;
}

// Names each slot of DriverViewCallbacks. A slot added there must be added here too, or an entry
// with only that slot filled would count as empty and not reach the driver-type registry.
bool driverTableEntryIsEmpty(const DriverTableEntry& entry) {
    return !entry.view && !entry.viewStream && !entry.varsSelection && !entry.deviceState &&
           !entry.readSetup && !entry.writeSetup && !entry.modelCheck && !entry.readFilter;
}

// A plain int without a lock: it relies on the registrations running on one thread before others
// read the table.
int g_viewRegistrationRuns = 0;

// Runs a builder; a failure raised inside it is logged with the device and
// the message and answers kViewCallbackFailed, so that the request gets an
// error and the server goes on.
template <typename Call> int guardedViewCall(const XCDriver& driver, const wchar_t* what, Call call) {
    XCWString message;
    try {
        return call();
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        // A null message is logged as an empty text, and the text is widened because the log
        // format takes wide strings.
        utf8ToWide(message, XCString(e.getMessage() != nullptr ? e.getMessage() : ""));
        logMessage(LogErr, L"%ls of device '%ls' failed (code %d): %ls", what, driver.getName().data(),
                   static_cast<int>(e.getCode()), message.data());
    } catch (const std::exception& e) {
        utf8ToWide(message, XCString(e.what()));
        logMessage(LogErr, L"%ls of device '%ls' failed: %ls", what, driver.getName().data(), message.data());
    }
    // Reached only after one of the handlers has logged. A thrown object of another type is not
    // caught here and passes on to the caller.
    return kViewCallbackFailed;
}

} // namespace

int registerViewCallback(unsigned code, ViewXmlCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::view, callback);
}

int registerViewStreamCallback(unsigned code, ViewStreamCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::viewStream, callback);
}

int registerVarsSelectionCallback(unsigned code, VarsSelectionCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::varsSelection, callback);
}

int registerDeviceStateCallback(unsigned code, DeviceStateCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::deviceState, callback);
}

int registerReadSetupCallback(unsigned code, ReadSetupCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::readSetup, callback);
}

int registerWriteSetupCallback(unsigned code, WriteSetupCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::writeSetup, callback);
}

int registerModelCheckCallback(unsigned code, ModelCheckCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::modelCheck, callback);
}

int registerReadFilterCallback(unsigned code, ReadFilterCallback callback) {
    return storeDriverTableSlot(code, &DriverTableEntry::readFilter, callback);
}

void clearDriverTable() {
    for (DriverTableEntry& entry : driverTable)
        entry = DriverTableEntry{};
}

const DriverTableEntry& getDriverTableEntry(const XCDriver& driver) {
    const wchar_t* type = driver.getType();
    const int32_t code = XCDriverTypeTable::findDriverTypeIndex(XCWString(type ? type : L""));
    // The cast folds both range checks into one: a negative code such as -1 becomes 4294967295 and
    // fails the comparison just as 251 does.
    if (static_cast<uint32_t>(code) < kDriverTableSize)
        return driverTable[code];
    logMessage(LogErr, L"No entry in 'driverTable' for driver '%ls'!", driver.getName().data());
    // The setters accept code 0, so this fallback stays without callbacks only as long as no group
    // registers that code.
    return driverTable[0];
}

int callViewCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                     const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params) {
    if (!driver)
        return 0;
    ViewXmlCallback f = getDriverTableEntry(*driver).view;
    // The caller cannot tell this 0 from a 0 that the callback itself returns; both mean that no
    // document was built.
    if (!f)
        return 0;
    // Capturing by reference is enough because guardedViewCall runs the lambda before it returns
    // and does not keep it.
    return guardedViewCall(*driver, L"The view", [&] { return f(driver, out, type, metrics, id, params); });
}

int callViewStreamCallback(XCHttpResponse& response, const XCHttpRequestHeader& head, XCDriver* driver,
                           const XCWString& type, const XCDriverLayoutMetrics* metrics, const XCWString& id,
                           const XmlDocument& params) {
    if (!driver)
        return 0;
    ViewStreamCallback f = getDriverTableEntry(*driver).viewStream;
    if (!f)
        return 0;
    return guardedViewCall(*driver, L"The view",
                           [&] { return f(response, head, driver, type, metrics, id, params); });
}

int callVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id) {
    if (!driver)
        return 0;
    VarsSelectionCallback f = getDriverTableEntry(*driver).varsSelection;
    if (!f)
        return 0;
    return guardedViewCall(*driver, L"The variable selection",
                           [&] { return f(driver, out, selection, metrics, id); });
}

int callDeviceStateCallback(XCDriver* driver, XCString& out) {
    if (!driver)
        return 0;
    DeviceStateCallback f = getDriverTableEntry(*driver).deviceState;
    return f ? f(driver, out) : 0;
}

int callReadSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                          const XCDriverLayoutMetrics* metrics, const XCWString& id) {
    if (!driver)
        return 0;
    ReadSetupCallback f = getDriverTableEntry(*driver).readSetup;
    return f ? f(driver, params, out, metrics, id) : 0;
}

int callWriteSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                           const XCWString& id) {
    if (!driver)
        return 0;
    WriteSetupCallback f = getDriverTableEntry(*driver).writeSetup;
    return f ? f(driver, params, posted, id) : 0;
}

int callReadFilterCallback(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics) {
    if (!driver)
        return 0;
    ReadFilterCallback f = getDriverTableEntry(*driver).readFilter;
    return f ? f(driver, params, out, metrics) : 0;
}

// One declaration and one call per line of the list.
#define TELVARO_VIEW_GROUP(group) void registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP

// The counter goes up before any work is done, so a call made from within a registration returns
// at once instead of clearing a half-filled table.
void runViewRegistrations() {
    if (g_viewRegistrationRuns != 0)
        return;
    ++g_viewRegistrationRuns;
    // Has to come before the groups run, since it would wipe whatever they had stored.
    clearDriverTable();
// The same list is expanded a second time with another meaning: a line TELVARO_VIEW_GROUP(Abc) was
// a declaration of registerViewsAbc above and is a call to it here. Groups run in list order, so
// when two fill the same slot of a code, the later line wins.
#define TELVARO_VIEW_GROUP(group) registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP
    // Runs after the last group because each entry is tested for emptiness just once. Starting at
    // 1 keeps the fallback entry out of the registry. The pointers handed over stay valid because
    // the table is a static array that never moves.
    for (unsigned code = 1; code < kDriverTableSize; ++code)
        if (!driverTableEntryIsEmpty(driverTable[code]))
            installDriverTypeViews(static_cast<int>(code), &driverTable[code]);
}

int viewRegistrationRuns() {
    return g_viewRegistrationRuns;
}
