#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/tcp/XCDriverTCPDevice.h"

class XCModBusTransaction;

// The Wi-Fi energy meters, read over their own Modbus/TCP line. One class
// serves eight types; the model fixed by the type ("VONOD" 0, "VONODMONO"
// 1, "VONODTRI" 2, "VONODMAX" 3, "VONODMAX2S" 4, "VONODMAX3S" 5,
// "VONODBOX" 6, "VONODBOXTRI" 7) says whether the meter is single-phase and
// whether harmonics and distortion are read. Identification refines it from
// the meter's model code (holding register 50): which of two register maps
// the meter has, the scale of its 16-bit power registers and, for a generic
// "VONOD" or "VONODMAX", the exact variant, which is written back into the
// application document.
//
// A poll cycle reads, one Modbus read per poll step: the instantaneous
// values, the powers, the energies, then (extended models) voltage and
// current harmonics and distortion, and (map 2) the voltage phase angles.
// Every step feeds its values under the driver mutex, so a reader never sees
// half an update. Records are periodic STD records; history answers the
// energies as period increments across the counters' 999999999 wrap.
class XCDriverTCPDeviceVONOD : public XCDriverTCPDevice {
public:
    static const int kModelCount = 8;
    static const int kModelCodeRegister = 50;

    explicit XCDriverTCPDeviceVONOD(int model);
    ~XCDriverTCPDeviceVONOD() override;

    // The type string of a model ("VONOD" for 0 and any unknown value).
    static const wchar_t* modelType(int model);
    // Whether a model code (register 50) is one of the known meters.
    static bool isKnownModelCode(int code);
    // The model a generic meter becomes for a model code.
    static int modelForCode(int code);
    // The register map a model code selects: 1 or 2, or 0 to keep the map.
    static int registerMapForCode(int code);
    // The scale of the 16-bit power registers of map 1.
    static double powerScaleForCode(int code);
    // The text of "deviceCfg/information/model" for a model code.
    static const wchar_t* modelTextForCode(int code);

    int start() override;
    const wchar_t* getType() const override { return modelType(model); }
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    void applyUnits(const XmlNode* units) override;

    // 32 to 35, 46 and 47 are not supported; every other request goes to the
    // owned line.
    int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document) override;
    // 1 reads the set-up (model and scale), 14 sets coil 0 on, 29 does
    // nothing; each after the identity check.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool canSetBaudRate() const override { return false; }

    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // Identification changes the model, the single-phase flag and the
    // register map in the line thread; these readers take the driver mutex
    // so that other threads (views) see each change whole.
    int getModel() const { return model; }
    bool isSinglePhase() const;
    bool isExtended() const;
    int getRegisterMap() const;
    double getPowerScale() const { return powerScale; }

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    bool createStdFile(const XCWString& path) override;

private:
    // One variable's new value, gathered by a step and fed under the mutex.
    struct Feed {
        uint32_t code;
        double value;
    };
    // Runs the read of one step and gathers its values; false when a read
    // was not answered in full.
    bool readStep(XCDriverConnection* line, int step, std::vector<Feed>& feeds);
    bool readMap1Step(XCDriverConnection* line, int step, std::vector<Feed>& feeds);
    bool readMap2Step(XCDriverConnection* line, int step, std::vector<Feed>& feeds);
    bool readCommonStep(XCDriverConnection* line, int step, std::vector<Feed>& feeds);
    bool readHolding(XCModBusTransaction& answer, XCDriverConnection* line, int first, int count, int tries);
    void feed(const std::vector<Feed>& feeds);
    // The phases read: L1 only for a single-phase meter.
    int phaseCount() const { return singlePhase ? 1 : 3; }
    // Disables what the identified meter does not measure.
    void disableUnmeasured();
    void changeModel(int newModel, int code);

    // Atomic: getType reads it from any thread without the mutex.
    std::atomic<int> model;
    bool singlePhase;
    bool extended;
    int registerMap;
    double powerScale;
};
