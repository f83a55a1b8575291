// The daemon with test builders in the per-type callback table for the
// BABA analyser type: a variables-selection dialog and a set-up page; and,
// for the Generic Modbus type, a view that fails for the view type "FAIL"
// and is the shipped view otherwise. The parking type "DAZIDIVERURU" (a
// device behind a line), whose class this library leaves out, gets a test class that takes link
// parameters and answers every device command with the values it was given
// (and the length of the password it was given),
// so that the tests see which values a command set. A charge point ("ZM", its own class replaced here)
// stands in for a device that keeps intervals: its history answers a fixed
// day of them (no driver of this build records intervals yet). "KF"
// parking sensors stand in for ones whose last interval is open or closed;
// one of them stores fire, movement and occupancy payloads. The daemon tests start it to see the
// devices service answer through the table as it answers for a model's own
// builders, and go on serving after a builder failed.

#include <cstdlib>
#include <fstream>
#include <string>

#include "drivers/framework/EventHistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverLinkParameters.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "engine/ProcessEntry.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "drivers/wireless/XCDriverDeviceKF.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexFire.h"
#include "model/values/XCValueComplexInterval.h"
#include "model/values/XCValueComplexMovements.h"
#include "model/values/XCValueComplexOccupancy.h"
#include "model/variables/XCVSVariable.h"
#include "views/framework/DriverTable.h"
#include "views/generic/GenericModbusView.h"

namespace {

// A sheet with a box holding two checks side by side and a disabled one
// below them: the first three variables (by name) that have a description.
int testVarsSelection(XCDriver* driver, XmlDocument& out, const SelectionTypeSet&,
                      const XCDriverLayoutMetrics*, const wchar_t*) {
    std::vector<XCWString> ids;
    for (auto it = driver->variablesByNameBegin(); it != driver->variablesByNameEnd() && ids.size() < 3;
         ++it) {
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(it->first.data(), handle))
            continue;
        VariableInfo info;
        const bool described = driver->getVariableDescription(handle, info) && info.description != nullptr &&
                               *info.description != '\0';
        driver->releaseVariableHandle(handle);
        if (!described)
            continue;
        XCWString id = driver->getName();
        id += L".";
        id += it->first.data();
        ids.push_back(id);
    }
    if (ids.size() < 3)
        return 0;
    XmlNode* root = out.createRoot(L"varsSelection");
    XmlNode* sheet = root->addChild(L"tab")->addChild(L"sheet");
    sheet->addChild(L"text")->addChild(L"textStr")->setText(L"Measures <&>");
    XmlNode* box = sheet->addChild(L"box");
    box->addChild(L"text")->addChild(L"textId")->setText(L"IDS_00340");
    XmlNode* column = box->addChild(L"vertical");
    XmlNode* row = column->addChild(L"horizontal");
    row->addChild(L"check")->addChild(L"id")->setText(ids[0]);
    row->addChild(L"check")->addChild(L"id")->setText(ids[1]);
    XmlNode* disabled = column->addChild(L"check");
    disabled->addChild(L"id")->setText(ids[2]);
    disabled->addChild(L"enabled")->setText(L"F");
    return 1;
}

// "page=1": a page; "page=0": no page built (the model declines); any
// other: an empty page.
int testReadSetup(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                  const XCDriverLayoutMetrics*, const XCWString&) {
    for (const XCWString& param : params) {
        if (param.equals(L"page=0"))
            return 0;
        if (param.equals(L"page=1")) {
            out = "<setup><page>1</page></setup>";
            return 1;
        }
    }
    out = "";
    return 1;
}

// The view type "FAIL" raises a failure inside the builder.
int testFailingGenericModbusView(XCDriver* driver, XmlDocument& out, const XCWString& type,
                                 const XCDriverLayoutMetrics* metrics, const XCWString& id,
                                 const XmlDocument& params) {
    if (type.equals(L"FAIL"))
        throw Domain::CoreExceptionNS::CoreException(3, "test builder failure");
    return viewXmlCallbackGMODBUS(driver, out, type, metrics, id, params);
}

// The link values a test meter was given, and how often, as the command's
// answer: "linkParameters" under the command document's root (where the
// daemon masks the access code), and appended as a line of the same text
// to the file TELVARO_TEST_LINK_RECORD names, where a test reads what the
// meter got.
struct TestLinkRecord {
    int calls = 0;
    int addressLink = 0;
    int measure = 0;
    int access = 0;
    bool downloadIEC = false;

    void set(int link, int point, int level, bool download) {
        ++calls;
        addressLink = link;
        measure = point;
        access = level;
        downloadIEC = download;
    }
    void write(XmlDocument* document) const {
        if (document == nullptr)
            return;
        XmlNode* root = document->hasRoot() ? document->getRoot() : document->createRoot(L"main");
        XmlNode* out = root->addChild(L"linkParameters");
        out->setChildText(L"calls", XCWString(std::to_wstring(calls).c_str()));
        out->setChildText(L"addressLink", XCWString(std::to_wstring(addressLink).c_str()));
        out->setChildText(L"measure", XCWString(std::to_wstring(measure).c_str()));
        out->setChildText(L"access", XCWString(std::to_wstring(access).c_str()));
        out->setChildText(L"downloadIEC", downloadIEC ? L"T" : L"F");
    }
    void append() const {
        const char* path = std::getenv("TELVARO_TEST_LINK_RECORD");
        if (path == nullptr || *path == 0)
            return;
        std::ofstream file(path, std::ios::app);
        file << "<linkParameters><calls>" << calls << "</calls><addressLink>" << addressLink
             << "</addressLink><measure>" << measure << "</measure><access>" << access
             << "</access><downloadIEC>" << (downloadIEC ? "T" : "F") << "</downloadIEC></linkParameters>\n";
    }
};

class TestLinkMeter : public XCDriverDevice, public XCDriverLinkParameters {
public:
    TestLinkMeter() : XCDriverDevice(new XCDriverVars()) {}
    const wchar_t* getType() const override { return L"DAZIDIVERURU"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    void setLinkParameters(int addressLink, int measure, int access, bool downloadIEC) override {
        record.set(addressLink, measure, access, downloadIEC);
    }
    int deviceRequest(XCDriverConnection*, int, XCHttpTaskProgress*, XmlDocument* document) override {
        // The length of the password the command gave the device, so that a
        // test sees which one it got without the answer holding it.
        XCWString password;
        if (document != nullptr && document->hasRoot())
            document->getRoot()->getChildText(password, L"deviceParams/password", L"");
        record.write(document);
        record.append();
        if (document != nullptr)
            document->getRoot()->setChildInt(L"devicePasswordLength", password.length());
        return 0;
    }
    TestLinkRecord record;
};

XCDriver* makeTestLinkMeter(int) {
    return new TestLinkMeter();
}

// The fixture's table: the standard variables and "TMOV", whose history is
// a table of intervals (property bit 13).
class IntervalFixtureVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        XCVSVariable* movements =
            addVariable(171, L"TMOV", "movements", XCVSValue::TypeBYTE, 10, 0, 0, 0, kNotStored, -1);
        if (movements != nullptr)
            movements->setFlagBits(13, -1);
        return movements != nullptr;
    }
};

// One recorded interval of the fixture day, 9 December 2026 (UTC): its
// record time, its end's offset from it in seconds (-1: not ended yet) and
// the states of its ends.
struct IntervalFixtureEntry {
    int hour;
    int seconds;
    int beginState;
    int endState;
};
const IntervalFixtureEntry kIntervalFixture[] = {
    {8, 3725, 2, 1}, // a charge of 1 h 2 min 5 s
    {9, 59, 2, 1},   // 59 s
    {10, -1, 2, 0},  // still charging: no end
};

class IntervalFixtureChargePoint : public XCDriverDevice {
public:
    IntervalFixtureChargePoint() : XCDriverDevice(new IntervalFixtureVars()) {}
    const wchar_t* getType() const override { return L"ZM"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override {
        // The set names the variable as it was asked: by id or by name.
        int column = -1;
        for (const XCWString& device : {getId(), getName()}) {
            XCWString name = device;
            name += L".TMOV";
            if (column < 0)
                column = records.indexOfVariable(name);
        }
        if (column < 0)
            return true;
        for (const IntervalFixtureEntry& entry : kIntervalFixture) {
            const XCDateTime at(2026, 12, 9, entry.hour, 0, 0, 0, 0);
            if (at < from || !(at < to))
                continue;
            XCValueComplexInterval interval;
            interval.begin = at;
            if (entry.seconds >= 0)
                interval.end = at + XCTimeSpan(0, 0, 0, entry.seconds, 0, 0);
            interval.beginState = entry.beginState;
            interval.endState = entry.endState;
            XCValue value;
            value.setComplex(interval);
            // A full set takes no further row.
            if (EventHistoryRecordSet::Row* row = records.findOrInsertRecord(at))
                row->addValue(column, value);
        }
        return true;
    }
};

XCDriver* createIntervalFixtureChargePoint(int) {
    return new IntervalFixtureChargePoint();
}

// The parking-sensor fixture's table: the interval fixture's "TMOV", and
// the payload variables of fire entries ("TFIRE", "TFIRE2"), movement counts
// ("TMOVS") and busy times ("TOCC"), quality events counted by duration
// ("DEVQ1") and with their samples ("VEVQ1", in tenths), a waveform
// ("FOV1"), and a closing-records variable ("TCLW") that stores nothing.
class PayloadFixtureVars : public IntervalFixtureVars {
public:
    bool createVariables() override {
        if (!IntervalFixtureVars::createVariables())
            return false;
        const struct {
            uint32_t code;
            const wchar_t* name;
            int bit;
        } kinds[] = {{172, L"TFIRE", 17}, {173, L"TFIRE2", 17}, {174, L"TMOVS", 26}, {175, L"TOCC", 25},
                     {176, L"TCLW", 14},  {177, L"DEVQ1", 10},  {178, L"VEVQ1", 11}, {179, L"FOV1", 8}};
        for (const auto& kind : kinds) {
            // The quality payloads in volts, shown with one decimal; VEVQ1's
            // stored in tenths.
            const bool volts = kind.code >= 177;
            XCVSVariable* variable =
                addVariable(kind.code, kind.name, "payload", XCVSValue::TypeBYTE, 10, volts ? 1 : 0,
                            kind.code == 178 ? -1 : 0, volts ? 1 : 0, kNotStored, -1);
            if (variable == nullptr)
                return false;
            variable->setFlagBits(kind.bit, -1);
            if (volts)
                variable->setDisplayFormat(0, 1);
        }
        return true;
    }
};

// Parking sensors ("KF", whose class the device factory never makes): their
// station number chooses the records of the fixture day, 9 December 2026
// (UTC). Movements: 1 ends the day occupied since 10:00, 2 was occupied at
// 08:00 but is free again after a later interval that ended, others have
// none. Station 9 stands in for a device that stores payloads, all at 08:00:
// one fire entry in "TFIRE" and two in "TFIRE2", a movement count in "TMOVS"
// and two busy times in "TOCC" (every text holds markup characters); a
// quality event of 1.5 s at 230 V in "DEVQ1" (and one of 0.1 s at 08:30), a
// sag of type 1 with two samples in "VEVQ1" and a waveform of three samples
// (0, 0.5 and 1 ms) in "FOV1".
class ParkingFixtureSensor : public XCDriverDeviceKF {
public:
    ParkingFixtureSensor() : XCDriverDeviceKF(new PayloadFixtureVars()) {}
    const wchar_t* getType() const override { return L"KF"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override {
        const XCDateTime at(2026, 12, 9, 8, 0, 0, 0, 0);
        if (getStationNumber() != 9)
            return true;
        const XCDateTime later(2026, 12, 9, 8, 30, 0, 0, 0);
        if (!(later < from) && later < to)
            for (const HistoryRecordSet::Requested& wanted : records.requestedVariables(*this))
                if (wanted.code == 177) {
                    XCValueComplexEVQ event;
                    event.duration = 100;
                    event.value = 210;
                    XCValue value;
                    value.setComplex(event);
                    if (HistoryRecordSet::Row* row = records.findOrInsertRecord(later))
                        row->setValue(wanted.cell, value);
                }
        if (at < from || !(at < to))
            return true;
        for (const HistoryRecordSet::Requested& wanted : records.requestedVariables(*this)) {
            XCValue value;
            if (wanted.code == 177 || wanted.code == 178) {
                XCValueComplexEVQ event;
                event.duration = 1500;
                event.value = wanted.code == 177 ? 230 : 850;
                event.averageValue = 900;
                event.previousValue = 1000;
                event.eventType = 1;
                if (wanted.code == 178) {
                    event.profileTimes = {at, at + XCTimeSpan(0, 0, 0, 0, 10, 0)};
                    event.profileValues = {870, 860};
                }
                value.setComplex(event);
                if (HistoryRecordSet::Row* row = records.findOrInsertRecord(at))
                    row->setValue(wanted.cell, value);
                continue;
            }
            if (wanted.code == 179) {
                XCValueComplexFO wave;
                wave.abscissae = {0.0, 0.5, 1.0};
                wave.values = {0.0, 1.5, -1.5};
                value.setComplex(wave);
                if (HistoryRecordSet::Row* row = records.findOrInsertRecord(at))
                    row->setValue(wanted.cell, value);
                continue;
            }
            if (wanted.code == 172 || wanted.code == 173) {
                XCValueComplexFire fire;
                const int entries = wanted.code == 172 ? 1 : 2;
                for (int i = 0; i < entries; ++i) {
                    XCValueComplexFire::Entry entry;
                    entry.description = L"<textStr>Smoke &lt;A&gt;</textStr>";
                    entry.address = L"Loop <1> & 2";
                    entry.pointText = L"Hall";
                    entry.zone = L"Z1";
                    entry.zoneText = L"North & East";
                    fire.entries.push_back(entry);
                }
                value.setComplex(fire);
            } else if (wanted.code == 174) {
                XCValueComplexMovements movements;
                XCValueComplexMovements::Entry entry;
                entry.name = L"Door <A>";
                entry.count = 42;
                movements.entries.push_back(entry);
                value.setComplex(movements);
            } else if (wanted.code == 175) {
                // Longer than any day, and half a day.
                XCValueComplexOccupancy occupancy;
                XCValueComplexOccupancy::Entry beyond;
                beyond.name = L"Room <1>";
                beyond.busyTime = 200000.0;
                XCValueComplexOccupancy::Entry half;
                half.name = L"Room 2";
                half.busyTime = 43200.0;
                occupancy.entries.push_back(beyond);
                occupancy.entries.push_back(half);
                value.setComplex(occupancy);
            } else {
                continue;
            }
            if (HistoryRecordSet::Row* row = records.findOrInsertRecord(at))
                row->setValue(wanted.cell, value);
        }
        return true;
    }
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override {
        XCWString name = getName();
        name += L".TMOV";
        const int column = records.indexOfVariable(name);
        if (column < 0)
            return true;
        struct Movement {
            int hour;
            bool ended;
        };
        std::vector<Movement> movements;
        if (getStationNumber() == 1)
            movements = {{8, true}, {10, false}};
        else if (getStationNumber() == 2)
            movements = {{8, false}, {10, true}};
        for (const Movement& movement : movements) {
            const XCDateTime at(2026, 12, 9, movement.hour, 0, 0, 0, 0);
            if (at < from || !(at < to))
                continue;
            XCValueComplexInterval interval;
            interval.begin = at;
            interval.beginState = 2;
            if (movement.ended) {
                interval.end = at + XCTimeSpan(0, 0, 30, 0, 0, 0);
                interval.endState = 1;
            }
            XCValue value;
            value.setComplex(interval);
            // A full set takes no further row.
            if (EventHistoryRecordSet::Row* row = records.findOrInsertRecord(at))
                row->addValue(column, value);
        }
        return true;
    }
};

XCDriver* createParkingFixtureSensor(int) {
    return new ParkingFixtureSensor();
}

} // namespace

int main(int argc, char** argv) {
    // The shipped registrations run first, so that the engine's own run at
    // start-up (which happens once) leaves the test builders in place.
    runViewRegistrations();
    const int code = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"BABA"));
    if (code <= 0 || !registerVarsSelectionCallback(static_cast<unsigned>(code), testVarsSelection) ||
        !registerReadSetupCallback(static_cast<unsigned>(code), testReadSetup))
        return 2;
    const int gmodbus = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"GMODBUS"));
    if (gmodbus <= 0 || !registerViewCallback(static_cast<unsigned>(gmodbus), testFailingGenericModbusView))
        return 2;
    const int meter = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"DAZIDIVERURU"));
    if (!replaceDriverFactory(meter, false, makeTestLinkMeter))
        return 2;
    const int chargePoint = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"ZM"));
    if (!replaceDriverFactory(chargePoint, false, createIntervalFixtureChargePoint))
        return 2;
    const int parkingSensor = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"KF"));
    if (!installDriverFactory(parkingSensor, false, createParkingFixtureSensor))
        return 2;
    return telvaroMain(argc, argv);
}
