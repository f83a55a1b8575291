/*
 * Condenses the values of one column into a single value, by a rule chosen by its kind. For rows
 * per period, values go in through add and out through writePeriodValue, with a reset before the
 * next period; for one row over everything, addToSummary and writeSummaryValue do the same. The
 * two pairs share m_number, m_value and m_count but fill them differently, so they must not be
 * mixed without a reset.
 */
#include "datafiles/recordsets/PeriodAccumulator.h"

#include <cfloat>
#include <cmath>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "model/values/XCValueComplex.h"

namespace {

// Lays values from -1 to 1 on one scale from 0 to 2 that runs through 1: 0.95 stays, -0.95 becomes
// 1.05. Their average is then 1.0, where the signed values would give 0.
double fold(double v) {
    return v < 0 ? v + 2.0 : v;
}
// The way back: 1.05 becomes -0.95. Exactly 1.0 stays positive, so a folded -1.0 comes back as
// 1.0.
double unfold(double v) {
    return v > 1.0 ? v - 2.0 : v;
}

} // namespace

PeriodAccumulator::PeriodAccumulator(int32_t kind)
    : m_kind(kind), m_count(0), m_number(0.0), m_hasPayload(false), m_flags(0) {
    reset();
}

bool PeriodAccumulator::isCondensed(int32_t kind) {
    switch (kind) {
    case Max:
    case Min:
    case Average:
    case Last:
    case Differential:
    case Samples:
    case Discrete:
    case First:
    case MaxDemand:
    case PfAverage:
    case PfMax:
    case PfMin:
        return true;
    default:
        return false;
    }
}

bool PeriodAccumulator::isNumericKind() const {
    switch (m_kind) {
    case Max:
    case Min:
    case MaxDemand:
    case Average:
    case Differential:
    case PfAverage:
    case PfMax:
    case PfMin:
        return true;
    default:
        return false;
    }
}

// NAN stands for a value that holds neither a double nor a payload; the callers test for it.
double PeriodAccumulator::numberOf(const XCValue& value) {
    if (value.getType() == XCValue::TypeDouble)
        return value.getDouble();
    if (const XCValueComplex* p = value.getComplex())
        return p->number;
    return NAN;
}

// The start numbers lose against the first ordinary value: -DBL_MAX for a maximum, DBL_MAX for a
// minimum, and 2.0, the top of the folded scale, for PfMin.
void PeriodAccumulator::reset() {
    m_count = 0;
    m_hasPayload = false;
    m_flags = 0;
    switch (m_kind) {
    case Max:
    case MaxDemand:
        m_number = -DBL_MAX;
        break;
    case Min:
        m_number = DBL_MAX;
        break;
    case PfMin:
        m_number = 2.0;
        break;
    default:
        m_number = 0.0;
        break;
    }
    // A plain double, so that add finds no held payload at first and takes the first one that
    // comes.
    m_value.setDouble(m_number);
}

// False means that the value was not counted: a numeric kind was given something without a number.
bool PeriodAccumulator::add(const XCValue& value) {
    const XCValueComplex* p = value.getComplex();
    const double v = numberOf(value);
    if (isNumericKind() && !p && std::isnan(v))
        return false;
    ++m_count;
    switch (m_kind) {
    case Max:
    case MaxDemand:
    case Min: {
        const bool greater = m_kind != Min;
        if (p) {
            const XCValueComplex* held = m_value.getComplex();
            // The whole value is kept, not just its number, so the period's row shows the payload
            // of the extreme. Equal numbers leave the earlier one in place.
            if (!held || (greater ? p->number > held->number : p->number < held->number)) {
                m_value = value;
                m_number = p->number;
            }
        } else if (greater ? v > m_number : v < m_number) {
            m_value = value;
            m_number = v;
        }
        break;
    }
    case Average:
        // Plain numbers and payload numbers go into one sum; once a payload
        // came, the period value is a base payload with the or-ed flags.
        if (!std::isnan(v))
            m_number += v;
        if (p) {
            // Flags gather over the period: 1 and then 4 give 5.
            m_flags = m_hasPayload ? (m_flags | p->flags) : p->flags;
            m_hasPayload = true;
        }
        break;
    case Last:
        m_value = value;
        break;
    case Differential:
        if (!p)
            m_number += v;
        break;
    case Samples:
        if (p)
            m_value = value;
        break;
    case First:
        if (m_count == 1)
            m_value = value;
        break;
    case PfAverage:
        if (!p)
            m_number += fold(v);
        break;
    case PfMax:
        // Compared on the folded scale, where -0.9 (1.1) is greater than 0.9.
        if (!p && fold(v) > m_number)
            m_number = fold(v);
        break;
    case PfMin:
        if (!p && fold(v) < m_number)
            m_number = fold(v);
        break;
    default:
        break;
    }
    return true;
}

// Unlike add, the extremes and averages keep only the number here, even of a payload, and a
// payload whose number is NaN is skipped too.
void PeriodAccumulator::addToSummary(const XCValue& value) {
    const double v = numberOf(value);
    if (isNumericKind() && std::isnan(v))
        return;
    ++m_count;
    switch (m_kind) {
    case Max:
    case MaxDemand:
        if (v > m_number)
            m_number = v;
        break;
    case Min:
        if (v < m_number)
            m_number = v;
        break;
    case Average:
    case Differential:
        m_number += v;
        break;
    case PfAverage:
        m_number += fold(v);
        break;
    case PfMax:
        if (fold(v) > m_number)
            m_number = fold(v);
        break;
    case PfMin:
        if (fold(v) < m_number)
            m_number = fold(v);
        break;
    case First:
        if (m_count == 1)
            m_value = value;
        break;
    case Last:
    case Samples:
    case Discrete:
        m_value = value;
        break;
    default:
        break;
    }
}

// Both callers return early on a count of zero, which the divisions here rely on. For PfAverage,
// 0.9 and -0.7 fold to 0.9 and 1.3, average 1.1 and are written as -0.9.
void PeriodAccumulator::writeNumber(LoggerDataRecord& row, int column) const {
    switch (m_kind) {
    case Max:
    case Min:
    case MaxDemand:
    case Differential:
        row.setDouble(column, m_number);
        break;
    case Average:
        row.setDouble(column, m_number / m_count);
        break;
    case PfAverage:
        row.setDouble(column, unfold(m_number / m_count));
        break;
    case PfMax:
    case PfMin:
        row.setDouble(column, unfold(m_number));
        break;
    default:
        break;
    }
}

void PeriodAccumulator::writePeriodValue(LoggerDataRecord& row, int column) const {
    // The cell is left unset, so an empty period does not show the start number.
    if (m_count == 0)
        return;
    if (m_kind == Max || m_kind == Min || m_kind == MaxDemand || m_kind == Last || m_kind == Samples ||
        m_kind == First) {
        row.setValue(column, m_value);
    } else if (m_kind == Average && m_hasPayload) {
        XCValueComplex base;
        base.number = m_number / m_count;
        base.flags = m_flags;
        XCValue v;
        v.setComplex(base);
        row.setValue(column, v);
    } else {
        // Discrete ends up here as well and writes nothing, since writeNumber has no case for it.
        writeNumber(row, column);
    }
}

void PeriodAccumulator::writeSummaryValue(LoggerDataRecord& row, int column) const {
    if (m_count == 0)
        return;
    if (m_kind == Last || m_kind == First || m_kind == Samples || m_kind == Discrete)
        row.setValue(column, m_value);
    else
        writeNumber(row, column);
}
