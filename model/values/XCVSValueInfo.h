#pragma once

#include <cstdint>
#include <memory>

#include "foundation/text/XCStringT.h"
#include "model/values/XCVSBlockPool.h"
#include "model/values/XCVSFlagSet.h"

class XCDateTime;
class XCValue;
class XCVSValue;

// The typed sample operations (a text, wide-text and date sample each take
// one const reference). HEAD is "virtual" and TAIL empty in the base, HEAD
// empty and TAIL "override" in the aggregation kinds.
#define XCVSVALUEINFO_SAMPLE_OPERATIONS(HEAD, TAIL)                                                          \
    HEAD bool addSampleLong(int32_t v) TAIL;                                                                 \
    HEAD bool addSampleULong(uint32_t v) TAIL;                                                               \
    HEAD bool addSampleByte(uint8_t v) TAIL;                                                                 \
    HEAD bool addSampleWord(uint16_t v) TAIL;                                                                \
    HEAD bool addSampleInt(int32_t v) TAIL;                                                                  \
    HEAD bool addSampleUInt(uint32_t v) TAIL;                                                                \
    HEAD bool addSampleFloat(float v) TAIL;                                                                  \
    HEAD bool addSampleDouble(double v) TAIL;                                                                \
    HEAD bool addSampleText(const XCString& v) TAIL;                                                         \
    HEAD bool addSampleWText(const XCWString& v) TAIL;                                                       \
    HEAD bool addSampleDate(const XCDateTime& v) TAIL;

// The period-value operations, overridden by the two averages.
#define XCVSVALUEINFO_PERIOD_OPERATIONS(HEAD, TAIL)                                                          \
    HEAD int32_t& getAggregateLong(int32_t& out) const TAIL;                                                 \
    HEAD uint32_t& getAggregateULong(uint32_t& out) const TAIL;                                              \
    HEAD uint8_t& getAggregateByte(uint8_t& out) const TAIL;                                                 \
    HEAD uint16_t& getAggregateWord(uint16_t& out) const TAIL;                                               \
    HEAD int32_t& getAggregateInt(int32_t& out) const TAIL;                                                  \
    HEAD uint32_t& getAggregateUInt(uint32_t& out) const TAIL;                                               \
    HEAD float& getAggregateFloat(float& out) const TAIL;                                                    \
    HEAD double& getAggregateDouble(double& out) const TAIL;                                                 \
    HEAD XCString& aggregateToText(XCString& out) const TAIL;                                                \
    HEAD XCWString& aggregateToWText(XCWString& out) const TAIL;                                             \
    HEAD XCDateTime& getAggregateDate(XCDateTime& out) const TAIL;

// The value half of a published variable: its current value, its aggregate
// over the current period, its value type, unit code, units factor and
// decimals, its property flags, and the forced value waiting to be written
// to the device.
//
// This class is the aggregation kind "none" (code 0): a reading replaces the
// current value and the aggregate is never set, so the period value is
// always the current value. The subclasses XCVSValueInfoMAX ... decide how a
// reading changes the current value and the aggregate.
//
// The current value and the aggregate are read and written under the owning
// driver's variable mutex; callers hold it. The forced value is written by
// the threads that force values and taken by the driver's polling thread, so
// every operation on it holds a lock of a small shared pool, picked by this
// object's address: a driver has hundreds of value informations and a mutex
// of their own would cost each more than its values, while a forced value
// is held only for a copy or an exchange.
class XCVSValueInfo {
public:
    XCVS_POOLED_BLOCKS
    // unitsFactor -500 and 500 are stored as 0, decimals 500 as 0 (they are
    // the "as the value" marks of a display format). A type code outside
    // the typed values' table gives DOUBLE values.
    XCVSValueInfo(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                  const XCVSFlagSet& flags);
    virtual ~XCVSValueInfo();
    XCVSValueInfo(const XCVSValueInfo&) = delete;
    XCVSValueInfo& operator=(const XCVSValueInfo&) = delete;

    // The aggregation kind code: 0 here.
    virtual int32_t getAggregation() const;
    // A new value for the aggregate (of the given type here).
    virtual XCVSValue* createValue(int32_t typeCode) const;

    // One reading given as a typed value: a number goes to the typed sample
    // operation of its own type, so the kind's aggregation applies; a text
    // or date-time sample only sets the current value. Any other type:
    // false, nothing changes.
    bool addSample(const XCVSValue& sample);

    // One reading of the named form: here the current value's setter, whose
    // result is returned.
    XCVSVALUEINFO_SAMPLE_OPERATIONS(virtual, )

    // Sets the current value from a variant, never aggregating.
    bool setCurrentValue(const XCValue& value);
    uint8_t getCurrentStatus() const;
    // The current value's status becomes 0; its stored value stays. True.
    bool invalidateCurrent();

    int32_t& getCurrentLong(int32_t& out) const;
    uint32_t& getCurrentULong(uint32_t& out) const;
    uint8_t& getCurrentByte(uint8_t& out) const;
    uint16_t& getCurrentWord(uint16_t& out) const;
    int32_t& getCurrentInt(int32_t& out) const;
    uint32_t& getCurrentUInt(uint32_t& out) const;
    float& getCurrentFloat(float& out) const;
    double& getCurrentDouble(double& out) const;
    XCString& currentToText(XCString& out) const;
    XCWString& currentToWText(XCWString& out) const;
    XCDateTime& getCurrentDate(XCDateTime& out) const;
    XCValue& currentToValue(XCValue& out) const;

    // Starts a new period: the aggregate's status becomes 0. True.
    virtual bool resetAggregate();
    uint8_t getAggregateStatus() const;

    // The period value: the aggregate when it has a value, else the current
    // value.
    XCVSVALUEINFO_PERIOD_OPERATIONS(virtual, )

    // Bit 3 of the property flags.
    bool isForceable() const;
    // A forced value waits (false when the value may not be forced).
    bool hasForcedValue() const;
    // Discards the waiting forced value, if any.
    void clearForcedValue();

    // Store the value to be written to the device, converted to the value's
    // type. Refused (false, nothing stored, a waiting forced value stays)
    // when the value may not be forced, when the conversion refuses the
    // argument (a number or an unreadable text given to a date-time), and
    // when a text that is not a number is given to a numeric value.
    bool setForcedLong(int32_t v);
    bool setForcedULong(uint32_t v);
    bool setForcedByte(uint8_t v);
    bool setForcedWord(uint16_t v);
    bool setForcedInt(int32_t v);
    bool setForcedUInt(uint32_t v);
    bool setForcedFloat(float v);
    bool setForcedDouble(double v);
    bool setForcedText(const XCString& v);
    bool setForcedWText(const XCWString& v);
    bool setForcedDate(const XCDateTime& v);
    bool setForcedValue(const XCValue& v);

    // The waiting forced value written into out; out unchanged when none
    // waits. The typed forms return the value now in out.
    int32_t getForcedLong(int32_t& out) const;
    uint32_t getForcedULong(uint32_t& out) const;
    uint8_t getForcedByte(uint8_t& out) const;
    uint16_t getForcedWord(uint16_t& out) const;
    int32_t getForcedInt(int32_t& out) const;
    uint32_t getForcedUInt(uint32_t& out) const;
    float getForcedFloat(float& out) const;
    double getForcedDouble(double& out) const;
    XCString& forcedToText(XCString& out) const;
    XCWString& forcedToWText(XCWString& out) const;
    XCDateTime& getForcedDate(XCDateTime& out) const;
    XCValue& forcedToValue(XCValue& out) const;

    // Copies the waiting forced value into the current value (status 1, no
    // aggregation) and, when clear is set, discards it in the same step, so
    // that a value forced meanwhile is never discarded unsent. False when
    // the value may not be forced or nothing waits; otherwise the result of
    // the copy.
    bool applyForcedValue(bool clear);

    // The current value converted to the named type.
    int32_t asLong() const;
    uint32_t asULong() const;
    uint8_t asByte() const;
    uint16_t asWord() const;
    int32_t asInt() const;
    uint32_t asUInt() const;
    float asFloat() const;
    double asDouble() const;

    // The current value's type (0x1008 for a value made DOUBLE by default).
    int32_t getType() const;

    // False for a bit outside 0 to 33.
    bool hasFlag(int32_t bit) const;
    // -1 does nothing; 0 to 33 sets the bit; any other number raises
    // std::out_of_range ("bitset::set ...").
    const XCVSFlagSet& setFlag(int32_t bit);
    const XCVSFlagSet& getFlags() const { return m_flags; }
    void setFlags(const XCVSFlagSet& flags) { m_flags = flags; }

    // The current value compared with an argument in the current value's
    // type; the status is not consulted.
    bool currentEqualsLong(const int32_t& v) const;
    bool currentEqualsULong(const uint32_t& v) const;
    bool currentEqualsByte(const uint8_t& v) const;
    bool currentEqualsWord(const uint16_t& v) const;
    bool currentEqualsInt(const int32_t& v) const;
    bool currentEqualsUInt(const uint32_t& v) const;
    bool currentEqualsFloat(const float& v) const;
    bool currentEqualsDouble(const double& v) const;
    bool currentEqualsText(const XCString& v) const;
    bool currentEqualsWText(const XCWString& v) const;
    bool currentEqualsDate(const XCDateTime& v) const;

    // Store the argument into the current value without aggregating; a
    // refusal of the conversion is dropped.
    XCVSValueInfo& assignCurrentLong(const int32_t& v);
    XCVSValueInfo& assignCurrentULong(const uint32_t& v);
    XCVSValueInfo& assignCurrentByte(const uint8_t& v);
    XCVSValueInfo& assignCurrentWord(const uint16_t& v);
    XCVSValueInfo& assignCurrentInt(const int32_t& v);
    XCVSValueInfo& assignCurrentUInt(const uint32_t& v);
    XCVSValueInfo& assignCurrentFloat(const float& v);
    XCVSValueInfo& assignCurrentDouble(const double& v);
    XCVSValueInfo& assignCurrentText(const XCString& v);
    XCVSValueInfo& assignCurrentWText(const XCWString& v);
    XCVSValueInfo& assignCurrentDate(const XCDateTime& v);

    // Unit code, units factor (power-of-ten exponent) and decimals, kept for
    // the owning variable.
    int32_t getUnits() const { return m_unitCode; }
    void setUnits(int32_t unitCode) { m_unitCode = unitCode; }
    int32_t getUnitsFactor() const { return m_unitsFactor; }
    void setUnitsFactor(int32_t unitsFactor) { m_unitsFactor = unitsFactor; }
    int32_t getDecimals() const { return m_decimals; }
    void setDecimals(int32_t decimals) { m_decimals = decimals; }

    // The held values themselves, for the aggregation kinds and for
    // variable kinds that set them directly, bypassing aggregation.
    XCVSValue& currentValue() { return *m_current; }
    const XCVSValue& currentValue() const { return *m_current; }
    XCVSValue& aggregateValue() { return *m_aggregate; }
    const XCVSValue& aggregateValue() const { return *m_aggregate; }

protected:
    // For the kinds whose aggregate is of another type than the value.
    XCVSValueInfo(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                  const XCVSFlagSet& flags, int32_t aggregateType);

private:
    // Converts the argument into a new value of the info's type with the
    // setter and, when it is accepted, makes it the waiting forced value.
    template <typename Setter> bool storeForced(Setter setter);
    // Reads the waiting forced value under the lock; false when none waits.
    template <typename Reader> bool readForced(Reader reader) const;

    std::unique_ptr<XCVSValue> m_current;
    std::unique_ptr<XCVSValue> m_aggregate;
    int32_t m_typeCode;
    int32_t m_unitCode;
    int32_t m_unitsFactor;
    int32_t m_decimals;
    XCVSFlagSet m_flags;
    std::unique_ptr<XCVSValue> m_forced;
};
