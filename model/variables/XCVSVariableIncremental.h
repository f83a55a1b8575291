#pragma once

#include <vector>

#include "model/variables/XCVSDoubleSetters.h"
#include "model/variables/XCVSVariable.h"

// Kind 11: reports the growth of a device counter since the start of the
// period (the base reading). A reading below the base is a rollover when a
// rollover entry matches: the base lay below the entry's maximum and the
// last reading had reached its factor of that maximum; otherwise the
// counter restarted and the reading itself is the growth. The value is the
// growth, or the reading itself when the reading is shown. It reads a
// running total (setReadsRunningTotal).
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

    // Appends a rollover entry; without append the entries are emptied
    // first.
    void addRollover(double maximum, double factor, bool append);
    void setShowReading(bool show) { m_showReading = show; }

    double getLastReading() const { return m_lastReading; }
    double getBaseReading() const { return m_baseReading; }

private:
    double m_lastReading;
    double m_baseReading;
    std::vector<double> m_rolloverMaxima;
    std::vector<double> m_rolloverFactors;
    bool m_showReading;
};
