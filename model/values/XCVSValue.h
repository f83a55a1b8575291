#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "model/values/XCVSBlockPool.h"

class XCDateTime;
class XCValue;

// The typed value of the variable model: one value of a fixed type and a
// status byte (0 no value yet, 1 a value has been set). One class per type:
//
//   XCVSValueLONG 0x1001, XCVSValueULONG 0x1002, XCVSValueBYTE 0x1003,
//   XCVSValueWORD 0x1004, XCVSValueINT 0x1005, XCVSValueUINT 0x1006,
//   XCVSValueFLOAT 0x1007, XCVSValueDOUBLE 0x1008 (numbers),
//   XCVSValueCHAR 0x2001 (UTF-8 text), XCVSValueWCHAR 0x2002 (wide text),
//   XCVSValueDATE 0x3001 (date-time).
//
// Every operation first converts its argument into the value's own type and
// then works in that type, so comparisons are not symmetric across types (a
// LONG holding 5 equals the DOUBLE 5.9) and a text value compares and adds
// as text. No conversion fails loudly: integers wrap to the target width,
// floating values truncate toward zero and saturate at the 32-bit bounds
// (NaN gives 0), texts that are not numbers read as 0. The only refusals
// (false, nothing changed) are a number other than DOUBLE given a date-time
// or given to a DATE, a text that is not a compact date-time given to a
// DATE, and the invalid date-time given to a text value.
//
// No operation reads the status: an unset value reads as its default or as
// the last value stored.
//
// A poll thread stores readings while request and tick threads read them,
// so every single value is safe to share: numbers, date-times and the
// status are atomic words (a reader on a 32-bit processor never sees half
// of a double), texts have a lock of their own. A sequence of operations
// (a reading and its aggregate, say) is made one step by the holder's lock.
class XCVSValue {
public:
    XCVS_POOLED_BLOCKS
    enum : int32_t {
        TypeLONG = 0x1001,
        TypeULONG = 0x1002,
        TypeBYTE = 0x1003,
        TypeWORD = 0x1004,
        TypeINT = 0x1005,
        TypeUINT = 0x1006,
        TypeFLOAT = 0x1007,
        TypeDOUBLE = 0x1008,
        TypeCHAR = 0x2001,
        TypeWCHAR = 0x2002,
        TypeDATE = 0x3001,
        FamilyMask = 0xF000,
        FamilyNumber = 0x1000,
        FamilyText = 0x2000,
        FamilyDate = 0x3000
    };

// The operations every class implements; TAIL is "= 0" in the base and
// "override" in the classes.
#define XCVSVALUE_OPERATIONS(TAIL)                                                                           \
    virtual int32_t getType() const TAIL;                                                                    \
    /* Setters: store the argument converted to the own type, status 1. */                                   \
    virtual bool setLong(int32_t v) TAIL;                                                                    \
    virtual bool setULong(uint32_t v) TAIL;                                                                  \
    virtual bool setByte(uint8_t v) TAIL;                                                                    \
    virtual bool setWord(uint16_t v) TAIL;                                                                   \
    virtual bool setInt(int32_t v) TAIL;                                                                     \
    virtual bool setUInt(uint32_t v) TAIL;                                                                   \
    virtual bool setFloat(float v) TAIL;                                                                     \
    virtual bool setDouble(double v) TAIL;                                                                   \
    virtual bool setText(const XCString& v) TAIL;                                                            \
    virtual bool setWText(const XCWString& v) TAIL;                                                          \
    virtual bool setDate(const XCDateTime& v) TAIL;                                                          \
    /* Takes the other value read in the own type; status 1 on success. */                                   \
    virtual bool assign(const XCVSValue& other) TAIL;                                                        \
    /* Readers: the value converted to the named type, written into the */                                   \
    /* reference and returned. */                                                                            \
    virtual int32_t& getLong(int32_t& out) const TAIL;                                                       \
    virtual uint32_t& getULong(uint32_t& out) const TAIL;                                                    \
    virtual uint8_t& getByte(uint8_t& out) const TAIL;                                                       \
    virtual uint16_t& getWord(uint16_t& out) const TAIL;                                                     \
    virtual int32_t& getInt(int32_t& out) const TAIL;                                                        \
    virtual uint32_t& getUInt(uint32_t& out) const TAIL;                                                     \
    virtual float& getFloat(float& out) const TAIL;                                                          \
    virtual double& getDouble(double& out) const TAIL;                                                       \
    virtual XCString& toText(XCString& out) const TAIL;                                                      \
    virtual XCWString& toWText(XCWString& out) const TAIL;                                                   \
    virtual XCDateTime& getDate(XCDateTime& out) const TAIL;                                                 \
    /* The variant: a number (type 2) or a wide text (type 3). */                                            \
    virtual XCValue& toValue(XCValue& out) const TAIL;                                                       \
    virtual bool equalsLong(const int32_t& v) const TAIL;                                                    \
    virtual bool equalsULong(const uint32_t& v) const TAIL;                                                  \
    virtual bool equalsByte(const uint8_t& v) const TAIL;                                                    \
    virtual bool equalsWord(const uint16_t& v) const TAIL;                                                   \
    virtual bool equalsInt(const int32_t& v) const TAIL;                                                     \
    virtual bool equalsUInt(const uint32_t& v) const TAIL;                                                   \
    virtual bool equalsFloat(const float& v) const TAIL;                                                     \
    virtual bool equalsDouble(const double& v) const TAIL;                                                   \
    virtual bool equalsText(const XCString& v) const TAIL;                                                   \
    virtual bool equalsWText(const XCWString& v) const TAIL;                                                 \
    virtual bool equalsDate(const XCDateTime& v) const TAIL;                                                 \
    virtual bool equals(const XCVSValue& other) const TAIL;                                                  \
    virtual bool lessThanLong(const int32_t& v) const TAIL;                                                  \
    virtual bool lessThanULong(const uint32_t& v) const TAIL;                                                \
    virtual bool lessThanByte(const uint8_t& v) const TAIL;                                                  \
    virtual bool lessThanWord(const uint16_t& v) const TAIL;                                                 \
    virtual bool lessThanInt(const int32_t& v) const TAIL;                                                   \
    virtual bool lessThanUInt(const uint32_t& v) const TAIL;                                                 \
    virtual bool lessThanFloat(const float& v) const TAIL;                                                   \
    virtual bool lessThanDouble(const double& v) const TAIL;                                                 \
    virtual bool lessThanText(const XCString& v) const TAIL;                                                 \
    virtual bool lessThanWText(const XCWString& v) const TAIL;                                               \
    virtual bool lessThanDate(const XCDateTime& v) const TAIL;                                               \
    virtual bool greaterThanLong(const int32_t& v) const TAIL;                                               \
    virtual bool greaterThanULong(const uint32_t& v) const TAIL;                                             \
    virtual bool greaterThanByte(const uint8_t& v) const TAIL;                                               \
    virtual bool greaterThanWord(const uint16_t& v) const TAIL;                                              \
    virtual bool greaterThanInt(const int32_t& v) const TAIL;                                                \
    virtual bool greaterThanUInt(const uint32_t& v) const TAIL;                                              \
    virtual bool greaterThanFloat(const float& v) const TAIL;                                                \
    virtual bool greaterThanDouble(const double& v) const TAIL;                                              \
    virtual bool greaterThanText(const XCString& v) const TAIL;                                              \
    virtual bool greaterThanWText(const XCWString& v) const TAIL;                                            \
    virtual bool greaterThanDate(const XCDateTime& v) const TAIL;                                            \
    /* Additions: add (numbers) or append (texts) the argument. */                                           \
    virtual XCVSValue& addLong(const int32_t& v) TAIL;                                                       \
    virtual XCVSValue& addULong(const uint32_t& v) TAIL;                                                     \
    virtual XCVSValue& addByte(const uint8_t& v) TAIL;                                                       \
    virtual XCVSValue& addWord(const uint16_t& v) TAIL;                                                      \
    virtual XCVSValue& addInt(const int32_t& v) TAIL;                                                        \
    virtual XCVSValue& addUInt(const uint32_t& v) TAIL;                                                      \
    virtual XCVSValue& addFloat(const float& v) TAIL;                                                        \
    virtual XCVSValue& addDouble(const double& v) TAIL;                                                      \
    virtual XCVSValue& addText(const XCString& v) TAIL;                                                      \
    virtual XCVSValue& addWText(const XCWString& v) TAIL;                                                    \
    virtual XCVSValue& addDate(const XCDateTime& v) TAIL;                                                    \
    /* The value converted to the named type. */                                                             \
    virtual int32_t asLong() const TAIL;                                                                     \
    virtual uint32_t asULong() const TAIL;                                                                   \
    virtual uint8_t asByte() const TAIL;                                                                     \
    virtual uint16_t asWord() const TAIL;                                                                    \
    virtual int32_t asInt() const TAIL;                                                                      \
    virtual uint32_t asUInt() const TAIL;                                                                    \
    virtual float asFloat() const TAIL;                                                                      \
    virtual double asDouble() const TAIL;

    XCVSValue(const XCVSValue&) = delete;
    virtual ~XCVSValue();

    XCVSVALUE_OPERATIONS(= 0)

    // True when the code is of the same family (numbers, texts, date-times)
    // as this value's own type.
    bool isSameFamily(int32_t typeCode) const {
        return ((typeCode ^ getType()) & FamilyMask) == 0;
    }

    // From a variant: a number through setDouble, a wide text through
    // setWText, a narrow text through setText; any other variant is refused.
    bool setValue(const XCValue& value);

    // The status is written after the value and read before it, so a reader
    // that sees status 1 sees the value stored with it or a later one.
    uint8_t getStatus() const {
        return m_status.load(std::memory_order_acquire);
    }
    void setStatus(uint8_t status) {
        m_status.store(status, std::memory_order_release);
    }

    // Readings stored through the matching setter; the setter's result is
    // dropped. The LONG and INT setters behave alike, and so do ULONG and
    // UINT, so the 32-bit forms go through setLong and setULong.
    XCVSValue& operator=(const int32_t& v);
    XCVSValue& operator=(const uint32_t& v);
    XCVSValue& operator=(const uint8_t& v);
    XCVSValue& operator=(const uint16_t& v);
    XCVSValue& operator=(const float& v);
    XCVSValue& operator=(const double& v);
    XCVSValue& operator=(const XCString& v);
    XCVSValue& operator=(const XCWString& v);
    XCVSValue& operator=(const XCDateTime& v);
    // The other value read in this value's own type (as `assign`, result
    // dropped). The other's status is not copied.
    XCVSValue& operator=(const XCVSValue& other);

    // A new value of the source's class in its initial state; a DOUBLE for a
    // null source. The caller owns it.
    static XCVSValue* cloneEmpty(const XCVSValue* source);

protected:
    XCVSValue() = default;

private:
    std::atomic<uint8_t> m_status{0};
};

// A new value of the class of the type code in its initial state; every
// unknown code, 0 included, gives a DOUBLE. The caller owns it.
XCVSValue* createXCVSValue(int32_t typeCode);
