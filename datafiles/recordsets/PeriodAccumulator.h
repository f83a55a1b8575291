#pragma once

#include <cstdint>

#include "model/values/XCValue.h"

class LoggerDataRecord;

// Condenses the values of one variable over a period according to its
// aggregation kind (1 max, 2 min, 3 average, 7 last, 8 differential,
// 9 samples, 10 discrete, 11 first, 12 maxDemand, 132 pfAverage, 133 pfMax,
// 134 pfMin; other kinds are not condensed).
//
// Power factors are folded (v < 0 becomes v + 2) so that +1 and -1 meet at
// 1; a folded result above 1 is unfolded by subtracting 2.
//
// Values that are not numbers (NaN, texts) take no part in the numeric
// kinds (max, min, maxDemand, average, differential and the power-factor
// kinds): they are neither accumulated nor counted, so a period holding only
// such values leaves its cell unset instead of giving the starting value.
class PeriodAccumulator {
public:
    enum Kind : int32_t {
        Max = 1,
        Min = 2,
        Average = 3,
        Last = 7,
        Differential = 8,
        Samples = 9,
        Discrete = 10,
        First = 11,
        MaxDemand = 12,
        PfAverage = 132,
        PfMax = 133,
        PfMin = 134
    };

    explicit PeriodAccumulator(int32_t kind = 0);
    // Starts a new period.
    void reset();
    int32_t kind() const { return m_kind; }
    int count() const { return m_count; }

    // A value of a row of the period, for an aggregated list. Discrete values
    // are not accumulated (the caller copies them to their own date); true
    // when the value counted.
    bool add(const XCValue& value);
    // A value of a row, for a summary over a span.
    void addToSummary(const XCValue& value);
    // Writes the period value into the row's column; nothing without a
    // count or for kinds that are not condensed.
    void writePeriodValue(LoggerDataRecord& row, int column) const;
    void writeSummaryValue(LoggerDataRecord& row, int column) const;

    // The number a value stands for: the number, a payload's number, NaN for
    // texts and empty values.
    static double numberOf(const XCValue& value);
    static bool isCondensed(int32_t kind);

private:
    bool isNumericKind() const;
    // The numeric period value of the kind as a double.
    void writeNumber(LoggerDataRecord& row, int column) const;

    int32_t m_kind;
    int m_count;
    XCValue m_value;
    double m_number;
    bool m_hasPayload;
    int32_t m_flags;
};
