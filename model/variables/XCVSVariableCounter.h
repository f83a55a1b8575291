#pragma once

#include "model/variables/XCVSDoubleSetters.h"
#include "model/variables/XCVSVariable.h"

// Kind 9: accumulates the growth of a device counter. Each reading adds its
// growth over the previous reading to the value, wrapping once past the
// maximum (the maximum and one unit, the last decimal, make 0); a reading
// below the previous one wrapped when the previous one was above 98 % of
// the maximum and adds the way up to it, one unit and the reading, as the
// history readers count it (RunningTotal); any other falling reading (the
// device counter restarted) adds nothing and becomes the reference. The
// first reading only becomes the reference. It reads a running total (setReadsRunningTotal).
class XCVSVariableCounter : public XCVSVariable {
public:
    XCVSVariableCounter(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableCounter() override;

    int32_t getKind() const override;

    // Always true.
    bool setValueDouble(double x) override;
    XCVS_DOUBLE_ROUTED_SETTERS
    XCVS_DOUBLE_ROUTED_VARIANT_SETTERS

    void setMaximum(double maximum) { m_maximum = maximum; }
    double getMaximum() const { return m_maximum; }
    double getLastReading() const { return m_lastReading; }
    // The next reading becomes the reference again.
    void forgetReading() { m_lastReading = kNoReading; }
    // One counted unit: the step of its last decimal.
    double unit() const;
    // The value becomes x and the next reading is the reference again.
    void restart(double x);
    // The value becomes x and the next reading adds its growth over the
    // reading (kNoReading: the next reading is the reference), as if the
    // counter had never stopped since it held x at that reading.
    void resume(double x, double reading);

private:
    double m_lastReading;
    double m_maximum;
};
