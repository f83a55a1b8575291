#pragma once

#include <atomic>
#include <vector>

#include "drivers/wireless/XCDriverDeviceLoraSensor.h"

class XCTvfFile;

// The wireless pulse counter "DETI" behind the LoRa bridge (identifier 19):
// two 32-bit pulse counters, two temperature probes and two digital inputs.
// Each counter has a configured description, unit and factor; the factor
// scales the counter live and in history alike. RST_C1 and RST_C2 reset a
// counter: the command 501 or 502 into holding register 0, then coil 0.
// History turns the stored counter readings into the pulses of each
// period, following a counter across month files and its wrap at 2^32.
class XCDriverDeviceDETI : public XCDriverDeviceLoraSensor {
public:
    XCDriverDeviceDETI();
    ~XCDriverDeviceDETI() override;

    const wchar_t* getType() const override { return L"DETI"; }
    // The device keys, then "counters" and "digitalInputs".
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int writePendingValues(XCDriverConnection* line) override { return resetCounters(line); }
    // C1 and C2 times their counter's factor; the others as they are.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    // For C1 and C2 the decimals of the counter's factor.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;

    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // The rows of one month's TVF file.
    bool readTvfMonth(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                      const wchar_t* path);

    // The number of decimals that show a factor in full (0.01 -> 2).
    static int factorDecimals(double factor);

    double getFactor(int counter) const { return counters[counter].factor; }

protected:
    void takeMeasurements(const XCModBusTransaction& answer) override;
    void takeStates(const XCModBusTransaction& answer) override;
    bool readGeneralSetup(XCDriverConnection* line, XmlNode* general) override;
    int writeGeneralSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                          const XmlNode* general) override;
    void readProgress(double& information, double& general, double& end) const override {
        information = 50;
        general = 75;
        end = 100;
    }

private:
    struct Counter {
        XCWString description;
        XCWString unit;
        double factor = 1.0;
    };
    void loadCounters(const XmlNode* element);
    void loadDigitalInputs(const XmlNode* element);
    int resetCounters(XCDriverConnection* line);
    // The counter readings (fields 5 and 6) before record `index` of the
    // open file by the running-total rule: the last earlier record holding
    // each, in this file or an earlier month's; NaN where none is found.
    // The file may be left at another record.
    std::vector<double> readingsBefore(XCTvfFile& file, int index);

    Counter counters[2];
    XCWString inputDescriptions[2];
};
