#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceBaseHttp.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCChargePointDriver.h"
#include "foundation/codec/XCGuid.h"

// The base of the charge-point drivers. A charge point has plugsNumber
// plugs, numbered from 1; the base keeps the device's identity texts, the
// state of each plug (current, previous, time of the last change) and a
// record per plug for the charge rules (deferred disable, energy limit,
// reservation end, lack of consumption, charge identifier).
//
// Models read their device, map its readings onto a plug-state code and
// report it through setPlugState; the base then posts the plug events to
// the device-event listeners, recognises the start and end of a charge,
// carries out a deferred disable and keeps the plug's record in the
// charge point's ".xaux" file, so it survives a restart. superviseCharges,
// called once per complete poll cycle, stops charges at their energy limit
// or for lack of consumption and ends reservations whose time is up.
//
// Plug states: -100 not read yet, -99 no such plug, -2 and -1 faults, 0
// free, 1 idle, 2 to 10 occupied (8 charging), 11 and 12 after a charge.
// Plug operations answer 0 done, -1 not supported, -2 invalid plug or
// identifier, -4 not carried out or not stored, -5 invalid value.
//
// The XML fragments the base and its models write are plain elements
// without declaration; every value is escaped, so plain text comes out as
// it is. The plug records are guarded by a lock of their own; the base
// never calls a model operation while holding it.
class XCDriverDeviceBaseCharge : public XCDriverDeviceBaseHttp, public XCChargePointDriver {
public:
    // The rule that stops a charge drawing too little: value not positive
    // is off; the value must stay at or below it for timeOut seconds (not
    // positive: at once); beginTime is when it first did (not positive: not
    // timing).
    struct SLackConsumption {
        double value;
        int timeOut;
        double beginTime;
    };

    explicit XCDriverDeviceBaseCharge(XCDriverVars* variables);
    ~XCDriverDeviceBaseCharge() override;

    // "manufacturer" (default "Ostaval S.A."), "vendor", "model" (default
    // the "driver" text) and "serialNumber", then the device keys.
    int loadConfig(const XmlNode* element) override;
    // The device start, the plug records read; then event 1.
    int start() override;
    // Reads the plug records.
    int runStart() override;
    // superviseCharges.
    int pollStep(XCDriverConnection* line) override;
    // Nothing to write: 1.
    int writePendingValues(XCDriverConnection* line) override;
    // The device elements, then "manufacturer", "vendor", "model",
    // "serialNumber" (each only when not empty) and "virtual" "F".
    void writeDescriptionXml(XCString& out) override;
    // Only "id" and "name" (the text emptied first); the models append
    // their state elements.
    void writeStateXml(XCString& out) override;

    // ---- identity ----
    virtual void setManufacturer(const XCWString& text);
    virtual XCWString getManufacturer() const;
    virtual void setVendor(const XCWString& text);
    virtual XCWString getVendor() const;
    virtual void setModel(const XCWString& text);
    virtual XCWString getModel() const;
    virtual void setSerialNumber(const XCWString& text);
    virtual XCWString getSerialNumber() const;

    // ---- states ----
    virtual int getDeviceState();
    virtual int getDevicePrevState();
    virtual int getPlugState(int plug);
    virtual int getPlugPrevState(int plug);
    virtual bool isPlugBusy(int plug);
    virtual bool isPlugUnavailable(int plug);
    virtual int getInstalledPlugs();
    virtual void setPlugNumber(int index, int number);

    // ---- XML ----
    virtual void writeDeviceIdXml(XCString& out);
    virtual int writeAllPlugsInfoXml(XCString& out);
    virtual int writePlugInfoXmlById(XCString& out, const XCWString& plugId);
    virtual int writePlugInfoXml(XCString& out, int plug);
    virtual int writeAllPlugsStateXml(XCString& out);
    virtual int writePlugStateXmlById(XCString& out, const XCWString& plugId);
    virtual int writePlugStateXml(XCString& out, int plug);
    virtual int writeAllChargesInfoXml(XCString& out);
    virtual int writeChargeInfoXmlById(XCString& out, const XCWString& plugId);
    virtual int writeChargeInfoXml(XCString& out, int plug);
    virtual int writeAllChargesStateXml(XCString& out);
    virtual int writeChargeStateXmlById(XCString& out, const XCWString& plugId);
    virtual int writeChargeStateXml(XCString& out, int plug);

    // ---- enabling and disabling ----
    virtual int enableAllPlugs();
    virtual int enablePlugById(const XCWString& id);
    virtual int enablePlug(int plug);
    // Disables every plug that need not wait (mode 2: at once); the plugs
    // that wait are disabled once idle. Whether any waits.
    virtual int disableAllPlugs(int mode);
    virtual int disablePlugById(const XCWString& id, int mode);
    virtual int disablePlug(int plug, int mode);
    // Whether the disable of a busy plug waits for it to become idle (mode
    // not 2); the wait is saved with the plug's record.
    virtual bool deferDisable(int plug, int mode);
    virtual bool isDisableDeferred(int plug);
    virtual bool isAnyDisableDeferred();
    virtual bool clearDeferredDisable(int plug);

    // ---- reservations ----
    virtual int reserveAllPlugsForAnyTag();
    virtual int setPlugReservationById(const XCWString& id, const XCWString& tag);
    virtual int setPlugReservation(int plug, const XCWString& tag);
    virtual int reservePlugUntilById(const XCWString& id, const XCWString& tag, double& endDate);
    // -5 for an end date already past.
    virtual int reservePlugUntil(int plug, const XCWString& tag, double& endDate);
    virtual int reservationOperationById(const XCWString& id);
    virtual int reservationOperation(int plug);
    virtual int cancelPlugReservationById(const XCWString& id);
    virtual int cancelPlugReservation(int plug);

    // ---- resets, tags, stops ----
    virtual int resetAllPlugs();
    // Resets the plug the identifier names.
    virtual int resetPlugById(const XCWString& id);
    // Clears a deferred disable and saves the record: 0, or -4.
    virtual int resetPlug(int plug);
    virtual int reserveAllPlugsForTag(const XCWString& tag, int extra);
    virtual int reservePlugForTagById(const XCWString& id, const XCWString& tag);
    virtual int reservePlugForTag(int plug, const XCWString& tag, int extra);
    virtual int stopAllCharges(int reason);
    virtual int stopChargeById(const XCWString& id, int reason);
    // Reasons used: 5, 7, 14 energy limit reached, 15 lack of consumption.
    virtual int stopCharge(int plug, int reason);
    virtual int plugActionAAllPlugs();
    virtual int plugActionAById(const XCWString& id);
    virtual int plugActionA(int plug);

    // ---- limits ----
    virtual int setCurrentLimitAllPlugs(double amperes);
    virtual int setCurrentLimitById(const XCWString& id, double amperes);
    virtual int setCurrentLimit(int plug, double amperes);
    virtual int setEnergyLimitAllPlugs(double limit);
    virtual int setEnergyLimitById(const XCWString& id, double limit);
    virtual int setEnergyLimit(int plug, double limit);
    virtual int setLackOfConsumptionAllPlugs(double threshold, int timeOut);
    virtual int setLackOfConsumptionById(const XCWString& id, double threshold, int timeOut);
    virtual int setLackOfConsumption(int plug, double threshold, int timeOut);

    virtual int plugSettingAAllPlugs(int value);
    virtual int plugSettingAById(const XCWString& id, int value);
    virtual int plugSettingA(int plug, int value);
    virtual int plugSettingBAllPlugs(int value);
    virtual int plugSettingBById(const XCWString& id, int value);
    virtual int plugSettingB(int plug, int value);
    virtual int plugActionBAllPlugs();
    virtual int plugActionBById(const XCWString& id);
    virtual int plugActionB(int plug);
    virtual bool isPlugAvailable(int plug);
    virtual bool isPlugOccupied(int plug);
    virtual int plugActionCAllPlugs();
    virtual int plugActionCById(const XCWString& id);
    virtual int plugActionC(int plug);
    virtual int plugActionDAllPlugs();
    virtual int plugActionDById(const XCWString& id);
    virtual int plugActionD(int plug);
    virtual int plugHookA();
    virtual int plugHookB();
    virtual int plugHookC();
    virtual int plugHookD();
    virtual int plugHookE();
    virtual int plugHookF();
    virtual int plugSettingCAllPlugs(int value);
    virtual int plugSettingCById(const XCWString& id, int value);
    virtual int plugSettingC(int plug, int value);
    virtual int plugSettingDAllPlugs(int value);
    virtual int plugSettingDById(const XCWString& id, int value);
    virtual int plugSettingD(int plug, int value);

    // ---- values ----
    virtual double getDeviceValueA();
    virtual double getDeviceValueB();
    // The rated current of the plug, amperes.
    virtual double getPlugCurrent();
    virtual double getDeviceValueC();
    virtual double getDeviceValueD();
    // The current the connected cable allows.
    virtual double getCordCurrent();
    // -2.0 for a text that is not a number.
    virtual double getLimitCurrentById(const XCWString& id);
    // -2.0 unless the charge point has one plug.
    virtual double getLimitCurrent(int plug);
    // The current the charge is limited to.
    virtual double getDeviceLimitCurrent();
    virtual double getPlugValueA(int plug);
    virtual double getPlugValueB(int plug);
    virtual double getPlugValueC(int plug);
    // The energy of the running charge, compared with its limit.
    virtual double getPlugEnergy(int plug);
    // The power compared with the lack-of-consumption threshold.
    virtual double getPlugPower(int plug);
    virtual bool supportsPlugCapabilityA(int plug);
    virtual bool supportsEnergyLimit(int plug);
    virtual bool supportsPlugCapabilityB(int plug);
    virtual bool supportsLackOfConsumption(int plug);
    virtual bool isValidPlug(int plug);
    virtual int getPlugNumberById(const XCWString& id);

    // ---- supervision ----
    // Posts the plug event, starts or ends a charge, carries out a deferred
    // disable and saves the plug's record.
    virtual bool onPlugStateChanged(int plug);
    // State 8 entered from anything but -100, 7 and -1.
    virtual bool isChargeStarting(int plug);
    // 11 left for anything but 10, or 8 left for -1 or -2.
    virtual bool isChargeEnding(int plug);

    // A new state of the plug: 0 for an invalid plug, else 1 (a state the
    // plug already has changes nothing).
    int setPlugState(int plug, int state);
    // Once per complete poll cycle: the description event when due, the
    // energy and lack-of-consumption stops, the end of reservations. 1.
    int superviseCharges();

    // ---- plug records ----
    bool savePlugRecord(int plug);
    bool loadPlugRecords();
    // The event text "<event><type>1</type><id>code</id><time>now</time>
    // <info>info</info></event>" to the device-event listeners.
    void postDeviceEvent(int code, const XCString& info);

    // The record of a plug, for models and tests; a copy.
    struct PlugRecord {
        int state = -100;
        int prevState = -100;
        double stateTime = -1.0;
        bool scheduleDisable = false;
        double limitEnergy = -1.0;
        double reserveEndDate = -1.0;
        SLackConsumption lackConsumption = {-1.0, -1, -1.0};
        XCGuid chargeId = XCGuid::nullGuid();
    };
    bool getPlugRecord(int plug, PlugRecord& out) const;
    int getPlugsNumber() const { return plugsNumber; }

    // The description event's period in seconds (0 off); -5 for a negative
    // one.
    int getDescriptionEventPeriod() const;
    int setDescriptionEventPeriod(int seconds);
    void resetDescriptionEventPeriod();

    // ---- element writers: "<name>value</name>", the value escaped ----
    static void appendXmlElement(XCString& out, const char* name, const char* value);
    static void appendXmlInt(XCString& out, const char* name, int value);
    static void appendXmlDouble(XCString& out, const char* name, double value);
    static void appendXmlBool(XCString& out, const char* name, bool value);
    static void appendXmlText(XCString& out, const char* name, const wchar_t* value);
    static void appendXmlWString(XCString& out, const char* name, const XCWString& value);
    // Encloses the text in "<name>" and "</name>".
    static void wrapXmlElement(XCString& out, const char* name);
    // Only when the value differs from the default.
    static void appendXmlTextIfNot(XCString& out, const char* name, const wchar_t* value,
                                   const wchar_t* defaultValue);
    void appendIdXml(XCString& out);
    void appendNameXml(XCString& out);
    // Only when there is a serial number.
    void appendSerialNumberXml(XCString& out);

protected:
    // ---- charge records (the month's charge file, kind 14) ----

    // Writes the record of a finished charge of the plug into the charge
    // file of the month of its begin, dated by the begin: the values of the
    // identifier groups 0 (plug), 100 (end), 200 (begin or request), 300
    // (energy), 400 (tag) and 500 (serial), each under group + plug - 1.
    // Another plug's charge that began in the same second shares the
    // record: its values are kept and the old record replaced; only a
    // record of exactly this date is merged. False when the file cannot be
    // written.
    bool writePlugChargeRecord(int plug, int maxPlugs, const XCDateTime& begin, const double (&values)[6]);
    // The charge records of [from, to) of one month's charge file as charge
    // payloads: a requested code c stands for plug c - firstChargeCode + 1
    // and gets the records that hold that plug. Under a user selection of
    // the request only the charges of that user's tags stay. False when the
    // file does not open.
    bool readPlugChargeRecords(HistoryRecordSet& records,
                               const std::vector<HistoryRecordSet::Requested>& charges,
                               uint32_t firstChargeCode, const XCDateTime& from, const XCDateTime& to,
                               const wchar_t* path);

    // A new STD file of a charge point: the name, version "Alpha", the save
    // period (310), 392 = 1.0, 393 = -3.0 and the stored variables.
    bool createChargeStdFile(const char* name, const XCWString& path);
    // A new charge file: version "1.0", the save period and the driver's
    // name.
    bool createChargeVirtualFile(const XCWString& path);

    // Frees and makes the plug records for plugsNumber plugs.
    void allocatePlugs();
    void freePlugs();
    // The Unix time now (seconds) of the wall clock.
    static double nowUnixTime();

    // Atomic: identification sets it on the polling thread while views and
    // selections read it on HTTP workers.
    std::atomic<int> plugsNumber;
    XCWString manufacturer;
    XCWString vendor;
    XCWString model;
    XCWString serialNumber;
    int deviceState;
    int devicePrevState;
    int descriptionEventPeriod;
    double nextDescriptionEvent;

private:
    // The All form: the per-plug form on plugs 1 to plugsNumber, the first
    // result that is not 0.
    template <typename PerPlug> int forAllPlugs(PerPlug perPlug);
    // The lack-of-consumption rule of the plug at this time.
    bool lackOfConsumptionFires(int plug, double now);
    void supervisePlug(int plug, double now);

    mutable std::recursive_mutex plugMutex;
    std::vector<PlugRecord> plugs;
};
