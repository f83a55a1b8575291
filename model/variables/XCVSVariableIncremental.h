#pragma once

#include <vector>

#include "model/values/RunningTotal.h"
#include "model/variables/XCVSDoubleSetters.h"
#include "model/variables/XCVSVariable.h"

// Kind 11: reports the growth of a device counter since the start of the
// period (the base reading): the sum of each reading's increment over the
// one before by the running-total rule (model/values/RunningTotal.h), whose
// rollover entries are the maxima it may wrap at; a fall that is no wrap is
// a reset and adds nothing. The value is the growth, or the reading itself
// when the reading is shown. It reads a running total
// (setReadsRunningTotal).
class XCVSVariableIncremental : public XCVSVariable {
public:
    XCVSVariableIncremental(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableIncremental() override;

    int32_t getKind() const override;

    // True (false without a value information).
    bool setValueDouble(double x) override;
    XCVS_DOUBLE_ROUTED_SETTERS
    XCVS_DOUBLE_ROUTED_VARIANT_SETTERS
    // Forgets both readings, then invalidates the value.
    bool invalidateValue() override;
    // The last reading becomes the base; the value restarts at the base
    // (reading shown) or 0; then the period restarts.
    bool resetAggregate() override;

    // Appends a rollover entry (the counter wraps after `maximum` when the
    // reading before was above `factor` of it); without append the entries
    // are emptied first.
    void addRollover(double maximum, double factor, bool append);
    void setShowReading(bool show) { m_showReading = show; }

    double getLastReading() const { return m_lastReading; }
    double getBaseReading() const { return m_baseReading; }

private:
    double m_lastReading;
    double m_baseReading;
    // The growth from the base reading to the last.
    double m_growth;
    std::vector<RunningTotalRollover> m_rollovers;
    bool m_showReading;
};
