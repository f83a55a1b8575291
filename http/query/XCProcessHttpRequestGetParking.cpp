/*
 * Serves two parking documents when the hooks report the parking product and leaves other requests
 * to the base class. One path copies named sections of the stored configuration file for the
 * editor. The other walks the devices the user sees, reads three numbers from each parking sensor
 * into a StatusCounts table on the stack, and passes that table to writeStatus. Nothing is kept
 * between requests, and each answer checks its right before a header goes out.
 */
#include "http/query/XCProcessHttpRequestGetParking.h"

#include <cstdio>
#include <memory>
#include <string>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "model/values/XCValue.h"

namespace {

const int kParkingGuidKind = 12;

// Output element names, indexed like the three dimensions of StatusCounts::cells. Each list needs
// as many entries, in the same order, as its dimension in the header.
const char* const kSensorTypeNames[] = {"normal", "handicapped", "fuhus", "family"};
const char* const kConfiguredStateNames[] = {"normal", "reserved", "forbidden"};
const char* const kStateNames[] = {"error", "empty", "busy"};

bool isParkingVariant() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // Without hooks the product counts as not parking, so both requests fall through to the base
    // class.
    return hooks != nullptr && hooks->isParkingProduct();
}

// The value of the sensor's variable as an integer; 0 when the request's
// user sees no such variable or it is not a valid number.
int sensorValue(XCProcessHttpRequest& request, const XCWString& driverName, const wchar_t* suffix) {
    XCWString reference(driverName);
    reference += XCWString(suffix);
    const std::unique_ptr<XCDriverVariable> variable = request.findSeenVariable(reference);
    XCValue value;
    // Only a double is accepted, and the cast below drops the fraction, so 2.9 becomes 2.
    if (!variable || !variable->getValue(value) || value.getType() != XCValue::TypeDouble)
        return 0;
    return static_cast<int>(value.getDouble());
}

} // namespace

void XCProcessHttpRequestGetParking::StatusCounts::add(int type, int configuredState, int state) {
    if (type < 0 || type >= kSensorTypes)
        type = 0;
    if (configuredState < 0 || configuredState >= kConfiguredStates)
        configuredState = 0;
    if (state < 0 || state >= kStates)
        state = 0;
    // The clamps above keep the indexes inside the table. For example add(7, 1, 2) counts in
    // cells[0][1][2], a busy sensor in the reserved group of normal.
    ++cells[type][configuredState][state];
}

XCProcessHttpRequest* XCProcessHttpRequestGetParking::create() {
    return new XCProcessHttpRequestGetParking();
}

int XCProcessHttpRequestGetParking::process() {
    if (!isBound())
        return 0;
    if (isParkingVariant()) {
        const XCString& path = getPath();
        if (matchesRequest(path, "get.xml"))
            return answerGet();
        if (matchesRequest(path, "status.xml"))
            return answerStatus();
    }
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetParking::answerGet() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("parking");
    writeEditorGuidPair(*this, kParkingGuidKind);
    const XCWString folder = editorCfgPath();
    XmlDocument parking;
    // The empty-folder test comes first, since the file name would otherwise stand alone as a
    // relative path. If loading fails, the answer is still a 200 holding just the GUID pair.
    if (!folder.isEmpty() && parking.load(concat(folder, L"default.xpark").data()) && parking.hasRoot()) {
        for (const wchar_t* name :
             {L"counters", L"displays", L"actions", L"rizuvizas", L"events", L"eventsGroups"}) {
            if (const XmlNode* element = parking.getRoot()->findNode(name))
                writeXmlNodeLowerFirst(element);
        }
    }
    writeTag("/parking");
    return finish();
}

int XCProcessHttpRequestGetParking::answerStatus() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    // The sensors the user sees: one the user may not see is not counted,
    // as one that does not exist.
    StatusCounts counts;
    forEachSeenDevice(FieldDevices, [&](XCDriver& driver) {
        if (!typeHas(driver.getType(), &DriverTypeRegistration::isParkingSensor))
            return;
        const XCWString name = driver.getName();
        // A variable that cannot be read gives 0, so a sensor with no readable STATE is counted
        // under error rather than dropped.
        counts.add(sensorValue(*this, name, L".TYPE"), sensorValue(*this, name, L".CONFSTATE"),
                   sensorValue(*this, name, L".STATE"));
    });
    writeEditorOkHeader(*this, true);
    writeStatus(counts);
    return finish();
}

void XCProcessHttpRequestGetParking::writeStatus(const StatusCounts& counts) {
    const auto writeTotals = [this](const int totals[kStates]) {
        writeTag("total");
        for (int state = 0; state < kStates; ++state)
            writeIntElement(kStateNames[state], totals[state]);
        writeIntElement("total", totals[0] + totals[1] + totals[2]);
        writeTag("/total");
    };
    writeXmlDeclaration();
    writeTag("parkingStatus");
    // The overall totals come first in the document, so the table is summed once here before the
    // per-type pass.
    int overall[kStates] = {};
    for (int type = 0; type < kSensorTypes; ++type)
        for (int configured = 0; configured < kConfiguredStates; ++configured)
            for (int state = 0; state < kStates; ++state)
                overall[state] += counts.cells[type][configured][state];
    writeTotals(overall);
    for (int type = 0; type < kSensorTypes; ++type) {
        writeTag(kSensorTypeNames[type]);
        int typeTotals[kStates] = {};
        for (int configured = 0; configured < kConfiguredStates; ++configured) {
            writeTag(kConfiguredStateNames[configured]);
            int sum = 0;
            for (int state = 0; state < kStates; ++state) {
                const int cell = counts.cells[type][configured][state];
                writeIntElement(kStateNames[state], cell);
                // The cell feeds two sums: typeTotals by state across the configured states, and
                // sum across the states of this one. Cells 1, 4 and 2 give a total of 7 here.
                typeTotals[state] += cell;
                sum += cell;
            }
            writeIntElement("total", sum);
            writeTag((std::string("/") + kConfiguredStateNames[configured]).c_str());
        }
        writeTotals(typeTotals);
        writeTag((std::string("/") + kSensorTypeNames[type]).c_str());
    }
    writeTag("/parkingStatus");
}
