#pragma once

#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

// What the MAMON and JOFOR active filters share on the analyser frame:
// holding registers (function 3) read one block a poll call, identity by a
// serial number of two registers (high word first), speeds 4800 to 19200
// baud that the bus cannot change, the set-up writer (mode, filters,
// minimum current, filter count), the data file's header and the plain
// history of their stored measurements.
class XCDriverDeviceActiveFilter : public XCDriverDeviceAnalyser {
public:
    // A set-up document value its register cannot hold, or that is no
    // number.
    static const int REQUEST_BAD_DOCUMENT = 4608;

    explicit XCDriverDeviceActiveFilter(XCDriverVars* variables);
    ~XCDriverDeviceActiveFilter() override;

    int start() override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }
    // The measured variables, which going out of reach invalidates; the information
    // words keep their last values.
    bool getVariableCodes(std::vector<uint32_t>& codes) override;
    // The serial number (3 tries): 0 this model, 4104 another device, 4100
    // no answer, 4112 the line unusable.
    int verifyIdentity(XCDriverConnection* line) override;
    // 1 reads and 2 writes the set-up once the device is verified; the
    // others as every device answers them.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool isRequestCommand(int type) const override { return false; }
    // The elements of "information" that are present written, each to its
    // register (function 16): "mode" into the high byte of register 1 (its
    // low byte as read), "filters" to 2, "minCurrent" to 21, the filter
    // count to 26. 4608 for a value that is no number its register holds
    // (nothing written); 4100 for an exchange that failed; then the device
    // is identified again.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

protected:
    // The first of the two serial registers.
    virtual int serialRegister() const = 0;
    // Whether the serial is this model's; the model keeps what it needs.
    virtual bool acceptsSerial(uint32_t serial) = 0;
    virtual uint32_t lastMeasuredCode() const = 0;
    // The first temperature (its header item says the file holds it).
    virtual uint32_t firstTemperatureCode() const = 0;
    // The element of the filter count ("numMAMON").
    virtual const wchar_t* countElement() const = 0;
    // Whether the document's "filters" is the one register 2 holds.
    virtual bool writesFilters() const { return true; }

    // Reads count holding registers from first (tries).
    bool readHolding(XCModBusTransaction& t, XCDriverConnection* line, int first, int count, int tries);
    // The serial number (high word first) of serialRegister.
    bool readSerial(XCDriverConnection* line, int tries, uint32_t& serial);
    // A value of the variable of the code, under driverMutex.
    void sampleLocked(uint32_t code, double value);

    // The device keeps no maxima or minima of its own: nothing to send,
    // nothing to restart after a stored period.
    bool sendPendingCommands(XCDriverConnection*) override { return true; }
    void afterStoredPeriod() override {}
    const AnalyserIdentity& identity() const override;
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserHistoryTable* historyTable() const override;
};
