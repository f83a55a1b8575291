#pragma once

// The forms in which a reading reaches a value information, and the steps of
// the aggregation kinds written once for every form. Used only by the
// sources of the aggregation kinds in this folder.

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSConversions.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"

namespace xcvs_forms {

// Each form names the typed-value operations of its argument type and the
// reading's number as a double (signed integers as signed, unsigned ones as
// unsigned, texts by the C library's parser, a date-time as its Unix time).
#define XCVS_SAMPLE_FORM(Form, ArgType, Op, numberExpr)                                                      \
    struct Form {                                                                                            \
        typedef ArgType Arg;                                                                                 \
        static bool set(XCVSValue& v, Arg a) { return v.set##Op(a); }                                        \
        static bool less(const XCVSValue& v, Arg a) { return v.lessThan##Op(a); }                            \
        static bool greater(const XCVSValue& v, Arg a) { return v.greaterThan##Op(a); }                      \
        static void add(XCVSValue& v, Arg a) { v.add##Op(a); }                                               \
        static double number(Arg a) { return numberExpr; }                                                   \
    };
XCVS_SAMPLE_FORM(Long, int32_t, Long, static_cast<double>(a))
XCVS_SAMPLE_FORM(ULong, uint32_t, ULong, static_cast<double>(a))
XCVS_SAMPLE_FORM(Byte, uint8_t, Byte, static_cast<double>(a))
XCVS_SAMPLE_FORM(Word, uint16_t, Word, static_cast<double>(a))
XCVS_SAMPLE_FORM(Int, int32_t, Int, static_cast<double>(a))
XCVS_SAMPLE_FORM(UInt, uint32_t, UInt, static_cast<double>(a))
XCVS_SAMPLE_FORM(Float, float, Float, static_cast<double>(a))
XCVS_SAMPLE_FORM(Double, double, Double, a)
XCVS_SAMPLE_FORM(Text, const XCString&, Text, textToDouble(a.data()))
XCVS_SAMPLE_FORM(WText, const XCWString&, WText, textToDouble(a.data()))
XCVS_SAMPLE_FORM(Date, const XCDateTime&, Date, a.toUnixTime())
#undef XCVS_SAMPLE_FORM

// The base step: the current value takes the reading.
template <typename F> bool baseStep(XCVSValueInfo& info, typename F::Arg v) {
    return F::set(info.currentValue(), v);
}

// MAX (Beyond = less) and MIN (Beyond = greater): the aggregate and the
// current value each keep the reading beyond them, or the first one; an
// equal reading changes nothing.
template <typename F, bool (*Beyond)(const XCVSValue&, typename F::Arg)>
bool extremeStep(XCVSValueInfo& info, typename F::Arg v) {
    XCVSValue& aggregate = info.aggregateValue();
    if (aggregate.getStatus() == 0 || Beyond(aggregate, v))
        F::set(aggregate, v);
    const XCVSValue& current = info.currentValue();
    if (current.getStatus() != 0 && !Beyond(current, v))
        return true;
    return baseStep<F>(info, v);
}

// The power factor laid on one line: 0 to 1 for the positive ones, 1 to 2
// for the negative ones.
inline double mappedPowerFactor(double p) {
    return p >= 0 ? p : p + 2.0;
}

inline bool mappedLess(double kept, double reading) {
    return mappedPowerFactor(kept) < mappedPowerFactor(reading);
}
inline bool mappedGreater(double kept, double reading) {
    return mappedPowerFactor(kept) > mappedPowerFactor(reading);
}

// PFMAX (Beyond = mappedLess) and PFMIN (Beyond = mappedGreater): as the
// extremes, compared on mapped power factors; the reading itself is kept.
template <typename F, bool (*Beyond)(double, double)>
bool powerFactorExtremeStep(XCVSValueInfo& info, typename F::Arg v) {
    const double x = F::number(v);
    XCVSValue& aggregate = info.aggregateValue();
    if (aggregate.getStatus() == 0 || Beyond(aggregate.asDouble(), x))
        F::set(aggregate, v);
    const XCVSValue& current = info.currentValue();
    if (current.getStatus() != 0 && !Beyond(current.asDouble(), x))
        return true;
    return baseStep<F>(info, v);
}

// FIRST: the first reading of the period and the first since the current
// value was invalidated.
template <typename F> bool firstStep(XCVSValueInfo& info, typename F::Arg v) {
    XCVSValue& aggregate = info.aggregateValue();
    if (aggregate.getStatus() == 0)
        F::set(aggregate, v);
    if (info.currentValue().getStatus() != 0)
        return true;
    return baseStep<F>(info, v);
}

// LAST, DIFFERENTIAL, SAMPLES, DISCRETE, MAXDEMAND: the last reading.
template <typename F> bool lastStep(XCVSValueInfo& info, typename F::Arg v) {
    F::set(info.aggregateValue(), v);
    return baseStep<F>(info, v);
}

template <typename F> bool lessThan(const XCVSValue& kept, typename F::Arg v) {
    return F::less(kept, v);
}
template <typename F> bool greaterThan(const XCVSValue& kept, typename F::Arg v) {
    return F::greater(kept, v);
}

} // namespace xcvs_forms

// Defines the sample operations of Class with the step template Step, which
// is instantiated for each form (Step<xcvs_forms::Long> ...).
#define XCVS_DEFINE_SAMPLE_OPERATIONS(Class, Step)                                                           \
    bool Class::addSampleLong(int32_t v) {                                                                   \
        return Step<xcvs_forms::Long>(*this, v);                                                             \
    }                                                                                                        \
    bool Class::addSampleULong(uint32_t v) {                                                                 \
        return Step<xcvs_forms::ULong>(*this, v);                                                            \
    }                                                                                                        \
    bool Class::addSampleByte(uint8_t v) {                                                                   \
        return Step<xcvs_forms::Byte>(*this, v);                                                             \
    }                                                                                                        \
    bool Class::addSampleWord(uint16_t v) {                                                                  \
        return Step<xcvs_forms::Word>(*this, v);                                                             \
    }                                                                                                        \
    bool Class::addSampleInt(int32_t v) {                                                                    \
        return Step<xcvs_forms::Int>(*this, v);                                                              \
    }                                                                                                        \
    bool Class::addSampleUInt(uint32_t v) {                                                                  \
        return Step<xcvs_forms::UInt>(*this, v);                                                             \
    }                                                                                                        \
    bool Class::addSampleFloat(float v) {                                                                    \
        return Step<xcvs_forms::Float>(*this, v);                                                            \
    }                                                                                                        \
    bool Class::addSampleDouble(double v) {                                                                  \
        return Step<xcvs_forms::Double>(*this, v);                                                           \
    }                                                                                                        \
    bool Class::addSampleText(const XCString& v) {                                                           \
        return Step<xcvs_forms::Text>(*this, v);                                                             \
    }                                                                                                        \
    bool Class::addSampleWText(const XCWString& v) {                                                         \
        return Step<xcvs_forms::WText>(*this, v);                                                            \
    }                                                                                                        \
    bool Class::addSampleDate(const XCDateTime& v) {                                                         \
        return Step<xcvs_forms::Date>(*this, v);                                                             \
    }

namespace xcvs_forms {

// The period value of the averages from their mean q, converted as a DOUBLE
// value converts (texts with six decimals, a date-time from Unix seconds).
int32_t& fromMean(double q, int32_t& out);
uint32_t& fromMean(double q, uint32_t& out);
uint8_t& fromMean(double q, uint8_t& out);
uint16_t& fromMean(double q, uint16_t& out);
float& fromMean(double q, float& out);
double& fromMean(double q, double& out);
XCString& fromMean(double q, XCString& out);
XCWString& fromMean(double q, XCWString& out);
XCDateTime& fromMean(double q, XCDateTime& out);

} // namespace xcvs_forms

// Defines the period-value operations of an average Class: its mean while
// the period has readings (Class::periodMean gives false otherwise), else
// the base rule.
#define XCVS_DEFINE_MEAN_PERIOD_OPERATIONS(Class)                                                            \
    XCVS_MEAN_PERIOD_OPERATION(Class, int32_t, getAggregateLong)                                             \
    XCVS_MEAN_PERIOD_OPERATION(Class, uint32_t, getAggregateULong)                                           \
    XCVS_MEAN_PERIOD_OPERATION(Class, uint8_t, getAggregateByte)                                             \
    XCVS_MEAN_PERIOD_OPERATION(Class, uint16_t, getAggregateWord)                                            \
    XCVS_MEAN_PERIOD_OPERATION(Class, int32_t, getAggregateInt)                                              \
    XCVS_MEAN_PERIOD_OPERATION(Class, uint32_t, getAggregateUInt)                                            \
    XCVS_MEAN_PERIOD_OPERATION(Class, float, getAggregateFloat)                                              \
    XCVS_MEAN_PERIOD_OPERATION(Class, double, getAggregateDouble)                                            \
    XCVS_MEAN_PERIOD_OPERATION(Class, XCString, aggregateToText)                                             \
    XCVS_MEAN_PERIOD_OPERATION(Class, XCWString, aggregateToWText)                                           \
    XCVS_MEAN_PERIOD_OPERATION(Class, XCDateTime, getAggregateDate)
#define XCVS_MEAN_PERIOD_OPERATION(Class, Type, name)                                                        \
    Type& Class::name(Type& out) const {                                                                     \
        double q = 0.0;                                                                                      \
        return periodMean(q) ? xcvs_forms::fromMean(q, out) : XCVSValueInfo::name(out);                      \
    }
