#pragma once

#include <vector>

#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/text/XCStringT.h"
#include "formulas/virtual/HistoryColumn.h"

class LoggerDataRecord;
class RunningReadings;
class XCDateTime;
class XCDriver;
class XCDriverVirtualCalculatedVariables;
class XCDriverVirtualDiscriminator;
class XCLoggerData;
class XCLoggerInfo;
class XCPolacaRowScope;
class XCVirtualVariableCalculated;

// The history of a calculated-variables group that does not save, worked
// out from its sources' records of [from, to): a variable answered as its
// increments grows, at each row that records any of its sources, by its
// formula's growth over their readings (the first such row from the
// readings before it when all were known; a falling reading is a wrap or a
// reset, as in stored records); any other variable is its formula over each
// row. A forced variable or one without references holds its value now over
// every minute of the period. One object answers one request.
class CalculatedGroupOnTheFly {
public:
    explicit CalculatedGroupOnTheFly(XCDriverVirtualCalculatedVariables& group);
    // Hands back the discriminators found for the gates.
    ~CalculatedGroupOnTheFly();
    CalculatedGroupOnTheFly(const CalculatedGroupOnTheFly&) = delete;
    CalculatedGroupOnTheFly& operator=(const CalculatedGroupOnTheFly&) = delete;

    bool computeOnTheFly(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to);

private:
    struct Computed {
        XCVirtualVariableCalculated* calculated;
        std::vector<XCWString> references;
        // The columns of the references in the sources' set.
        std::vector<int> columns;
        HistoryColumn column;
        // The gate of a counter: a discriminator's hour or day type, whose
        // state at a row's start decides whether its increment counts.
        XCDriverVirtualDiscriminator* gate = nullptr;
    };

    // Sorts the requested variables into those worked out from their
    // sources (whose references join the sources) and the constants.
    void gatherRequested(HistoryRecordSet& records, XCLoggerInfo& sources);
    // Reads the sources' records and works the variables out at each row.
    void computeFromSources(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                            XCLoggerData& buffer);
    // One variable at one of its sources' rows; row is null before `from`.
    void computeAt(Computed& entry, const LoggerDataRecord& source, bool newMonth,
                   const RunningReadings& readings, XCLoggerData& buffer, XCPolacaRowScope& scope,
                   HistoryRecordSet::Row* row);
    // Each constant's value at every minute of the period up to now.
    void fillConstants(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                       XCLoggerData& buffer);
    // The discriminator that gates a counter's increments: null with true
    // for no gate, false for a gate whose past states cannot be found.
    bool pastGateOf(const XCVirtualVariableCalculated& calculated, XCDriverVirtualDiscriminator*& gate);

    XCDriverVirtualCalculatedVariables& m_group;
    std::vector<Computed> m_computed;
    std::vector<Computed> m_constants;
    // The discriminators found for the gates, handed back at the end.
    std::vector<XCDriver*> m_held;
};
