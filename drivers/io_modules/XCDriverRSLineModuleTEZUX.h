#pragma once

#include "drivers/io_modules/XCDriverRSLineModuleGIMAN.h"

// The TEZUX module of a line of modules (module code 563): 8 digital inputs
// with counters and 6 digital outputs, described by the JSON description of
// the type "RSLINETEZUX". It is driven as the GIMAN module, without counter
// presets, and with counter factors that its configuration holds ("factor"
// of each "counter" of "userCounters"): after a configuration that names a
// factor, the first poll writes all eight to the module before the module's
// set-up is read back.
class XCDriverRSLineModuleTEZUX : public XCDriverRSLineModuleGIMAN {
public:
    XCDriverRSLineModuleTEZUX(int station, int32_t code, const DriverConfigRecord& description);
    ~XCDriverRSLineModuleTEZUX() override;

    // The GIMAN load, then the counter factors.
    int loadConfig(const XmlNode* entry) override;
    // The factors of the entry's "userCounters": a "counter" whose "num" is
    // 1 to 8 takes its "factor" (1.0 without one; other numbers are
    // ignored). True when a factor was found; false without the group.
    bool loadCounterFactors(const XmlNode* entry);
    // Writes the eight factors to the module once after a load that found
    // one; never fails.
    void writeCounterFactorsOnce(XCDriverConnection* line);
    // The eight factors as a changed "countersFactor" group applied and
    // written to the module.
    void writeCounterFactors(XCDriverConnection* line);

    double getCounterFactor(int n) const { return n >= 1 && n <= 8 ? counterFactors[n - 1] : 0.0; }
    bool areCounterFactorsPending() const { return counterFactorsPending; }

protected:
    bool onceAfterStart(XCDriverConnection* line) override;

private:
    double counterFactors[8];
    bool counterFactorsPending;
};

// The module registry's creator of code 563, as createRSLineModuleGIMAN with
// the description of "RSLINETEZUX".
XCDriverRSLineModule* createRSLineModuleTEZUX(int station, int32_t code);
