#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "drivers/framework/XCDriverDevice.h"

class XCDriverVarsDeviceRFManager;

// The radio sensor manager "RF-MANAGER": holds the configured battery
// radio sensors, publishes four variables per sensor (signal strength,
// battery, temperature, humidity) and stores one monthly TVF file per
// sensor ("<manager>.<sensor> MM-YYYY.tvf"). It is on no line and never
// polls: radio gateways hand it the readings of its sensors and pass their
// store tick on.
//
// Every manager is in one process-wide list, in creation order; a reading
// goes to the first manager that has a sensor with its serial number. The
// list is locked while a reading is dispatched, a store tick passed on, or
// a manager created or destroyed, so a reload never pulls a manager from
// under a gateway.
class XCDriverDeviceRFManager : public XCDriverDevice {
public:
    // One reading of a radio sensor.
    struct Reading {
        float rssi = 0;
        float battery = 0;
        float temperature = 0;
        float humidity = 0;
    };
    struct SRadioSensor {
        XCWString id;
        XCWString name;
        uint32_t serial = 0;
        bool newData = false;
    };

    XCDriverDeviceRFManager();
    ~XCDriverDeviceRFManager() override;

    // Offers the reading to the managers in creation order; true when one
    // took it.
    static bool dispatchReading(uint32_t serial, const Reading& reading);
    // Passes a gateway's store tick to every manager.
    static void storeTickAll(const XCDateTime& time);

    // The device keys, then "sensors": each "sensor" with "id", "name",
    // "serial" (hexadecimal) and "type" 1 becomes a sensor with its four
    // variables; other children are skipped, and so is a sensor whose name
    // could not name a file (a separator, ".."). 0 without "sensors".
    int loadConfig(const XmlNode* element) override;
    // The device keys and the sensors, as loadConfig reads them.
    int saveConfig(XmlNode* element) const override;
    int start() override;
    int pollStep(XCDriverConnection*) override { return 2; }
    void onStoreTick(const XCDateTime& time) override;
    const wchar_t* getType() const override { return L"RF-MANAGER"; }
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    unsigned recordFileKind() const override;
    // A sensor variable's records lie in its sensor's files
    // ("<manager>.<sensor>"); the manager's own variables in none.
    XCWString getVariableFileName(VariableHandle handle) override;
    void applyUnits(const XmlNode* units) override;
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }

    // The first sensor with the serial takes the reading; false when none.
    bool acceptReading(uint32_t serial, const Reading& reading);

    size_t sensorCount() const { return sensors.size(); }
    const SRadioSensor& sensorAt(size_t i) const { return sensors[i]; }
    // The month's file of a sensor; empty when its name cannot name a file.
    XCWString sensorFilePath(const XCDateTime& month, size_t sensor, bool index) const;

protected:
    // Each sensor's snapshot: its four aggregates, which restart.
    void prepareStoreRecord() override;
    // Each sensor's snapshot as the record of the time in the sensor's
    // month file; a file that cannot be written ends the writing of the
    // remaining sensors (logged), as they lie in the same folder.
    void writeStdRecord(const XCDateTime& time) override;

private:
    XCDriverVarsDeviceRFManager& table();
    // The name the sensor's files bear; empty for no sensor.
    XCWString sensorFileName(size_t sensor) const;

    std::vector<SRadioSensor> sensors;
    std::vector<std::vector<StoreSnapshotEntry>> snapshots;
    // Serialises the store ticks that several gateways pass on.
    std::mutex storeMutex;
};
