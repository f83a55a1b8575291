#include "model/variables/XCVSVariableTransparent.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

XCVSVariableTransparent::XCVSVariableTransparent(const wchar_t* name, uint32_t code,
                                                 const wchar_t* description)
    : XCVSVariable(name, code, description), m_wrapped(nullptr) {}

XCVSVariableTransparent::~XCVSVariableTransparent() = default;

bool XCVSVariableTransparent::wrappedHasFlag(int32_t bit) const {
    return m_wrapped && m_wrapped->hasFlag(bit);
}

int32_t XCVSVariableTransparent::getKind() const {
    return m_wrapped ? m_wrapped->getKind() : -1;
}

bool XCVSVariableTransparent::isTransparent() const {
    return true;
}

void XCVSVariableTransparent::setDisplayFormat(int32_t unitsFactor, int32_t decimals) {
    storeDisplayFormat(m_wrapped ? m_wrapped->getValueInfoConst() : nullptr, true, unitsFactor, decimals);
}

void XCVSVariableTransparent::setDisplayDecimals(int32_t decimals) {
    storeDisplayFormat(m_wrapped ? m_wrapped->getValueInfoConst() : nullptr, false, 0, decimals);
}

bool XCVSVariableTransparent::setValueFrom(XCVSValue&) {
    return false;
}

bool XCVSVariableTransparent::setValueFromConst(const XCVSValue&) {
    return false;
}

uint8_t XCVSVariableTransparent::getAggregateStatus() const {
    return 0;
}

// Passes an operation to the wrapped variable; `without` is the answer when
// there is none; a trailing "const" argument makes it a const operation.
#define XCVS_PASS(Result, name, params, args, without, ...)                                                  \
    Result XCVSVariableTransparent::name params __VA_ARGS__ {                                                \
        return m_wrapped ? m_wrapped->name args : without;                                                   \
    }
#define XCVS_PASS_VOID(name, params, args, ...)                                                              \
    void XCVSVariableTransparent::name params __VA_ARGS__ {                                                  \
        if (m_wrapped)                                                                                       \
            m_wrapped->name args;                                                                            \
    }

XCVS_PASS(bool, createValueInfo,
          (int32_t typeCode, int32_t aggregation, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
           const XCVSFlagSet& flags),
          (typeCode, aggregation, unitCode, unitsFactor, decimals, flags), false)
XCVS_PASS(bool, setUseInfo,
          (const char* description, const XCVSFlagSet& flags, int32_t displayUnitsFactor,
           int32_t displayDecimals),
          (description, flags, displayUnitsFactor, displayDecimals), false)
XCVS_PASS(bool, setDescriptionText, (const char* text), (text), false)
XCVS_PASS(bool, setStoreInfo, (int32_t storeType, int32_t storeCode), (storeType, storeCode), false)
XCVS_PASS(XCVSValueInfo*, getValueInfo, (), (), nullptr)
XCVS_PASS(const XCVSValueInfo*, getValueInfoConst, (), (), nullptr, const)
XCVS_PASS(XCVSUseInfo*, getUseInfo, (), (), nullptr)
XCVS_PASS(const XCVSUseInfo*, getUseInfoConst, (), (), nullptr, const)
XCVS_PASS(XCVSStoreInfo*, getStoreInfo, (), (), nullptr)
XCVS_PASS_VOID(setFlags, (const XCVSFlagSet& flags), (flags))
XCVS_PASS_VOID(setFlag, (int32_t bit), (bit))
XCVS_PASS(bool, getFlags, (uint64_t & out), (out), false, const)
XCVS_PASS(bool, setValueLong, (int32_t v), (v), false)
XCVS_PASS(bool, setValueULong, (uint32_t v), (v), false)
XCVS_PASS(bool, setValueByte, (uint8_t v), (v), false)
XCVS_PASS(bool, setValueWord, (uint16_t v), (v), false)
XCVS_PASS(bool, setValueInt, (int32_t v), (v), false)
XCVS_PASS(bool, setValueUInt, (uint32_t v), (v), false)
XCVS_PASS(bool, setValueFloat, (float v), (v), false)
XCVS_PASS(bool, setValueDouble, (double v), (v), false)
XCVS_PASS(bool, setValueText, (const XCString& v), (v), false)
XCVS_PASS(bool, setValueWText, (const XCWString& v), (v), false)
XCVS_PASS(bool, setValueDate, (const XCDateTime& v), (v), false)
XCVS_PASS(bool, setValueVariant, (const XCValue& v), (v), false)
XCVS_PASS(int32_t, getValueLong, (int32_t & out), (out), out, const)
XCVS_PASS(uint32_t, getValueULong, (uint32_t & out), (out), out, const)
XCVS_PASS(uint8_t, getValueByte, (uint8_t & out), (out), out, const)
XCVS_PASS(uint16_t, getValueWord, (uint16_t & out), (out), out, const)
XCVS_PASS(int32_t, getValueInt, (int32_t & out), (out), out, const)
XCVS_PASS(uint32_t, getValueUInt, (uint32_t & out), (out), out, const)
XCVS_PASS(float, getValueFloat, (float& out), (out), out, const)
XCVS_PASS(double, getValueDouble, (double& out), (out), out, const)
XCVS_PASS(XCString&, getValueText, (XCString & out), (out), out, const)
XCVS_PASS(XCWString&, getValueWText, (XCWString & out), (out), out, const)
XCVS_PASS(XCDateTime&, getValueDate, (XCDateTime & out), (out), out, const)
XCVS_PASS(XCValue&, getValueVariant, (XCValue & out), (out), out, const)
XCVS_PASS(uint8_t, getValueStatus, (), (), 0, const)
XCVS_PASS(bool, invalidateValue, (), (), false)
XCVS_PASS(bool, resetAggregate, (), (), false)
XCVS_PASS(int32_t, getAggregateLong, (int32_t & out), (out), out, const)
XCVS_PASS(uint32_t, getAggregateULong, (uint32_t & out), (out), out, const)
XCVS_PASS(uint8_t, getAggregateByte, (uint8_t & out), (out), out, const)
XCVS_PASS(uint16_t, getAggregateWord, (uint16_t & out), (out), out, const)
XCVS_PASS(int32_t, getAggregateInt, (int32_t & out), (out), out, const)
XCVS_PASS(uint32_t, getAggregateUInt, (uint32_t & out), (out), out, const)
XCVS_PASS(float, getAggregateFloat, (float& out), (out), out, const)
XCVS_PASS(double, getAggregateDouble, (double& out), (out), out, const)
XCVS_PASS(XCString&, getAggregateText, (XCString & out), (out), out, const)
XCVS_PASS(XCWString&, getAggregateWText, (XCWString & out), (out), out, const)
XCVS_PASS(XCDateTime&, getAggregateDate, (XCDateTime & out), (out), out, const)
XCVS_PASS(bool, isForceable, (), (), false, const)
XCVS_PASS(bool, hasForcedValue, (), (), false, const)
XCVS_PASS_VOID(clearForcedValue, (), ())
XCVS_PASS(bool, setForcedLong, (int32_t v), (v), false)
XCVS_PASS(bool, setForcedULong, (uint32_t v), (v), false)
XCVS_PASS(bool, setForcedByte, (uint8_t v), (v), false)
XCVS_PASS(bool, setForcedWord, (uint16_t v), (v), false)
XCVS_PASS(bool, setForcedInt, (int32_t v), (v), false)
XCVS_PASS(bool, setForcedUInt, (uint32_t v), (v), false)
XCVS_PASS(bool, setForcedFloat, (float v), (v), false)
XCVS_PASS(bool, setForcedDouble, (double v), (v), false)
XCVS_PASS(bool, setForcedText, (const XCString& v), (v), false)
XCVS_PASS(bool, setForcedWText, (const XCWString& v), (v), false)
XCVS_PASS(bool, setForcedDate, (const XCDateTime& v), (v), false)
XCVS_PASS(bool, setForcedVariant, (const XCValue& v), (v), false)
XCVS_PASS(int32_t, getForcedLong, (int32_t & out), (out), out, const)
XCVS_PASS(uint32_t, getForcedULong, (uint32_t & out), (out), out, const)
XCVS_PASS(uint8_t, getForcedByte, (uint8_t & out), (out), out, const)
XCVS_PASS(uint16_t, getForcedWord, (uint16_t & out), (out), out, const)
XCVS_PASS(int32_t, getForcedInt, (int32_t & out), (out), out, const)
XCVS_PASS(uint32_t, getForcedUInt, (uint32_t & out), (out), out, const)
XCVS_PASS(float, getForcedFloat, (float& out), (out), out, const)
XCVS_PASS(double, getForcedDouble, (double& out), (out), out, const)
XCVS_PASS(XCString&, getForcedText, (XCString & out), (out), out, const)
XCVS_PASS(XCWString&, getForcedWText, (XCWString & out), (out), out, const)
XCVS_PASS(XCDateTime&, getForcedDate, (XCDateTime & out), (out), out, const)
XCVS_PASS(XCValue&, getForcedVariant, (XCValue & out), (out), out, const)
XCVS_PASS(bool, applyForcedValue, (bool clear), (clear), false)
XCVS_PASS_VOID(assignLong, (const int32_t& v), (v))
XCVS_PASS_VOID(assignULong, (const uint32_t& v), (v))
XCVS_PASS_VOID(assignByte, (const uint8_t& v), (v))
XCVS_PASS_VOID(assignWord, (const uint16_t& v), (v))
XCVS_PASS_VOID(assignInt, (const int32_t& v), (v))
XCVS_PASS_VOID(assignUInt, (const uint32_t& v), (v))
XCVS_PASS_VOID(assignFloat, (const float& v), (v))
XCVS_PASS_VOID(assignDouble, (const double& v), (v))
XCVS_PASS_VOID(assignText, (const XCString& v), (v))
XCVS_PASS_VOID(assignWText, (const XCWString& v), (v))
XCVS_PASS_VOID(assignDate, (const XCDateTime& v), (v))
XCVS_PASS(bool, valueEqualsLong, (const int32_t& v), (v), false, const)
XCVS_PASS(bool, valueEqualsULong, (const uint32_t& v), (v), false, const)
XCVS_PASS(bool, valueEqualsByte, (const uint8_t& v), (v), false, const)
XCVS_PASS(bool, valueEqualsWord, (const uint16_t& v), (v), false, const)
XCVS_PASS(bool, valueEqualsInt, (const int32_t& v), (v), false, const)
XCVS_PASS(bool, valueEqualsUInt, (const uint32_t& v), (v), false, const)
XCVS_PASS(bool, valueEqualsFloat, (const float& v), (v), false, const)
XCVS_PASS(bool, valueEqualsDouble, (const double& v), (v), false, const)
XCVS_PASS(bool, valueEqualsText, (const XCString& v), (v), false, const)
XCVS_PASS(bool, valueEqualsWText, (const XCWString& v), (v), false, const)
XCVS_PASS(bool, valueEqualsDate, (const XCDateTime& v), (v), false, const)
XCVS_PASS(int32_t, valueAsLong, (), (), 0, const)
XCVS_PASS(uint32_t, valueAsULong, (), (), 0, const)
XCVS_PASS(uint8_t, valueAsByte, (), (), 0, const)
XCVS_PASS(uint16_t, valueAsWord, (), (), 0, const)
XCVS_PASS(int32_t, valueAsInt, (), (), 0, const)
XCVS_PASS(uint32_t, valueAsUInt, (), (), 0, const)
XCVS_PASS(float, valueAsFloat, (), (), 0.0f, const)
XCVS_PASS(double, valueAsDouble, (), (), 0.0, const)
XCVS_PASS_VOID(setValueFormat, (int32_t unitsFactor, int32_t decimals), (unitsFactor, decimals))
XCVS_PASS(int32_t, getDisplayUnitsFactor, (), (), 0, const)
XCVS_PASS(int32_t, getDisplayDecimals, (), (), 0, const)
XCVS_PASS_VOID(setUnits, (int32_t unitCode), (unitCode))
XCVS_PASS(int32_t, getUnits, (), (), 0, const)
XCVS_PASS(int32_t, getDecimals, (), (), 0, const)
XCVS_PASS(int32_t, getUnitsFactor, (), (), 0, const)
XCVS_PASS(double, getDouble, (), (), 0.0, const)

#undef XCVS_PASS
#undef XCVS_PASS_VOID
