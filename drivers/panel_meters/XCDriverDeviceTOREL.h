#pragma once

#include "drivers/panel_meters/XCDriverDevicePulseMeter.h"

// The TOREL energy meter (serial numbers 4,260,000,000 to 4,269,999,999) on
// an RS-485 line (Modbus RTU): the pulse meter's counters behind voltage
// and current transformers, whose ratios its set-up holds. A cycle reads
// the totals, the partial counters when the meter shows them and the
// outputs when one is switchable.
class XCDriverDeviceTOREL : public XCDriverDevicePulseMeter {
public:
    XCDriverDeviceTOREL();
    ~XCDriverDeviceTOREL() override;

    const wchar_t* getType() const override { return L"TOREL"; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const std::vector<PulseMeterSetupItem>& setupItems() const override;
    const wchar_t* setupSection() const override { return L"transformationRelation"; }
    // The voltage input of the description coils 10009-10011.
    bool readSetupExtras(XCDriverConnection* line, XmlNode* root, XCHttpTaskProgress* progress, int& k,
                         int total) override;
    int setupExtraReads() const override { return 1; }
    const char* stdFileName() const override { return "DrvTOREL"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    const AnalyserHistoryTable* historyTable() const override;
};
