#pragma once

#include <cstdint>
#include <vector>

#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/RunningTotal.h"

class XCDriverDevice;
class XCStdFile;
class XCValue;
class XCVSVariable;
class XmlNode;

// The pulse counters of a device with their flows and digital inputs, as
// the host box and the network pulse concentrators have them: counters
// C<n> (raw counts, stored), their readings at the start and end of a
// period C<n>B and C<n>E, flows F<n> computed from the counts, and digital
// inputs DI<n>. The bank keeps what the user configures for them (texts,
// units, factors, the flows' time bases and windows), scales the live
// values, feeds the flows and reads the counts' history back from the
// device's STD files.
//
// Threads: the configuration is changed by loading only; loading, feeding
// the flows and reading values run under the owning driver's mutex, which
// the caller holds.
class XCDriverCounterBank {
public:
    struct CounterConfig {
        XCWString description;
        XCWString unit;
        double factor = 1.0;
    };
    struct FlowConfig {
        XCWString description;
        XCWString unit;
        int time = 60;   // time base in seconds
        int window = 30; // 1 to 900 seconds
        double factor = 1.0;
        bool enabled = false;
        int countdown = 10; // store ticks until the next flow sample
    };
    // Where the model's table puts the groups, and how its configuration
    // names the inputs.
    struct Layout {
        int inputs;
        int counters;
        uint32_t firstInput;
        uint32_t firstCounter;
        uint32_t firstCounterBegin;
        uint32_t firstCounterEnd;
        uint32_t firstFlow;
        int32_t firstCounterStoreCode;
        const wchar_t* inputList;    // e.g. "digitals"
        const wchar_t* inputElement; // e.g. "digital"
    };

    // Counts wrap at the 32-bit maximum; a count that falls from above 98 %
    // of it rolled over.
    static constexpr double kCounterMaximum = 4294967295.0;
    static constexpr double kRolloverThreshold = RunningTotalRollover::kFraction * kCounterMaximum;

    explicit XCDriverCounterBank(const Layout& layout);

    // Reads "counters/counter?num=n?", "flows/flow?num=n?" and the inputs'
    // list (missing elements give empty texts, factor 1.0, time 60, window
    // 30, disabled; a window outside 1..900 becomes 30) and gives the
    // device's variables their descriptions, units, enabled flags and flow
    // settings. The caller holds the driver mutex.
    void load(XCDriverDevice& device, const XmlNode* element);
    // Rebuilds the "flows", "counters" and inputs' lists of the element.
    void save(XmlNode* element) const;
    // "unit?name=C1?" sets the display format of the counters,
    // "unit?name=F1?" that of the flows ("factor" and "decimals", default
    // 500 each). The caller holds the driver mutex.
    void applyUnits(XCDriverDevice& device, const XmlNode* units) const;

    // The factor of a counter (code of C<n>) or flow (F<n>); false for any
    // other code.
    bool liveFactor(uint32_t code, double& factor) const;
    // The counter's factor for the readings at the start and end of a
    // period (C<n>B, C<n>E); false for any other code.
    bool readingFactor(uint32_t code, double& factor) const;
    // The decimals a counter group (C, CB, CE) or flow code shows: the
    // significant decimals of its factor; false for any other code.
    bool factorDecimals(uint32_t code, int32_t& decimals) const;
    // What a reader gets of a counter, its readings at the start and end of
    // a period (scaled as the history gives them, so that a live value and
    // a stored one agree) or a flow: the raw value times its factor, read
    // under the device's driver mutex, taken here. False for any other
    // variable, which is left to the caller.
    bool scaledValue(XCDriverDevice& device, XCVSVariable* variable, XCValue& out) const;
    // A whole unsigned 32-bit count in decimal, as a preset gives it; false
    // for anything else.
    static bool parseCount(const XCWString& text, uint32_t& out);

    // Every flow is fed again ten ticks from now.
    void resetFlowCountdowns();
    // One store tick: each enabled flow whose countdown runs out is fed its
    // counter's raw count. The caller holds the driver mutex.
    void feedFlows(XCDriverDevice& device);

    // The rows of the history reader from the file's record `first` on (the
    // checks of beginHistoryRead done): counter increments across the wrap
    // times the factor, readings at the start and end of the period, flows
    // over the record period; inputs have no history. The counts before the
    // first record are the last ones that hold a count, before it or in the
    // files of up to kRunningTotalMonthsBack (11) months before
    // (model/values/RunningTotal.h).
    void readHistory(XCDriverDevice& device, HistoryRecordSet& records,
                     const std::vector<HistoryRecordSet::Requested>& requested, XCStdFile& file,
                     int dateIndex, const XCDateTime& from, const XCDateTime& to, const XCTimeSpan& period,
                     int first) const;

    // The increase from the previous raw count to the current one; false
    // for a count that went down without a rollover (a reset).
    static bool increase(double previous, double current, double& out);
    // Where the raw counts wrap, for the running-total rule.
    static RunningTotalRollover countRollover();

    const Layout& layout() const { return m_layout; }
    const CounterConfig& counter(int n) const { return m_counters[n - 1]; }
    const FlowConfig& flow(int n) const { return m_flows[n - 1]; }
    const XCWString& inputText(int n) const { return m_inputTexts[n - 1]; }

    // A configured description as the variable's text: the user's own text
    // as a literal, else the numbered text of the table.
    static void describe(XCVSVariable* variable, const XCWString& own, const char* numbered);
    // The user's own text as a literal description ("<textStr>…</textStr>",
    // escaped).
    static XCString literalText(const XCWString& own);

private:
    Layout m_layout;
    std::vector<CounterConfig> m_counters;
    std::vector<FlowConfig> m_flows;
    std::vector<XCWString> m_inputTexts;
};
