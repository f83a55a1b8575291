#pragma once

#include <cstdint>
#include <deque>

#include "model/variables/XCVSDoubleSetters.h"
#include "model/variables/XCVSVariable.h"

// Kind 1: turns a rising device counter into a rate. Readings are kept with
// their arrival time (whole seconds since 2012-01-01 00:00:00 UTC on the
// wall clock); once the oldest kept reading is a window old, the growth
// since it, divided by the elapsed seconds and multiplied by the time base,
// is the value, and the oldest reading is dropped. A counter that rolls
// over its maximum is followed across the rollover; a reading that falls
// while the counter is below the rollover threshold (a reset) starts over.
class XCVSVariableFlow : public XCVSVariable {
public:
    XCVSVariableFlow(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableFlow() override;

    int32_t getKind() const override;

    // False (nothing changes) for a reading above the counter maximum;
    // otherwise true, or the result of feeding a rate.
    bool setValueDouble(double x) override;
    XCVS_DOUBLE_ROUTED_SETTERS
    // Empties the kept readings, then invalidates the value.
    bool invalidateValue() override;

    // Stores the settings, then invalidates the value.
    void configure(int32_t timeBase, double counterMaximum, double rolloverThreshold, int32_t windowSeconds);

    int32_t getTimeBase() const { return m_timeBase; }
    int32_t getWindow() const { return m_window; }
    double getCounterMaximum() const { return m_counterMaximum; }
    double getRolloverThreshold() const { return m_rolloverThreshold; }
    // Number of readings kept.
    size_t getKeptCount() const { return m_readings.size(); }

private:
    int32_t m_timeBase;
    int32_t m_window;
    double m_counterMaximum;
    double m_rolloverThreshold;
    std::deque<double> m_readings;
    std::deque<int32_t> m_times;
};
