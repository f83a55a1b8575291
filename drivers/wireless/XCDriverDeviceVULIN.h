#pragma once

#include "drivers/wireless/XCDriverDeviceLoraSensor.h"

// The wireless temperature, humidity and light sensor "VULIN" behind the
// LoRa bridge (identifier 1): measurements in input registers 3-8, alarm
// and state bits in discrete inputs 0-7 and 64, set-up in holding
// registers 1-10. Temperatures and their thresholds are signed tenths of a
// degree; the set-up shows them in degrees and writes them back in tenths.
class XCDriverDeviceVULIN : public XCDriverDeviceLoraSensor {
public:
    XCDriverDeviceVULIN();
    ~XCDriverDeviceVULIN() override;

    const wchar_t* getType() const override { return L"VULIN"; }
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // The rows of one month's TVF file.
    bool readTvfMonth(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                      const wchar_t* path);

protected:
    void takeMeasurements(const XCModBusTransaction& answer) override;
    void takeStates(const XCModBusTransaction& answer) override;
    bool readGeneralSetup(XCDriverConnection* line, XmlNode* general) override;
    int writeGeneralSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                          const XmlNode* general) override;
    void readProgress(double& information, double& general, double& end) const override {
        information = 12.5;
        general = 18.75;
        end = 25;
    }
};
