#include "model/variables/XCVSVariable.h"

#include <cstdarg>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/values/createXCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"

XCVSVariable::XCVSVariable(const wchar_t* name, uint32_t code, const wchar_t* description)
    : m_name(name), m_code(code), m_enabled(true), m_readsRunningTotal(false) {
    setDescription(description);
}

XCVSVariable::~XCVSVariable() = default;

namespace {

// Made once and never destroyed: a variable destroyed late in the process's
// exit may still hold it.
XCWString* emptyDescription() {
    static XCWString* const empty = new XCWString();
    return empty;
}

} // namespace

void XCVSVariable::DescriptionDelete::operator()(XCWString* text) const {
    if (text != emptyDescription())
        delete text;
}

void XCVSVariable::setDescription(const wchar_t* description) {
    if (description == nullptr)
        m_description.reset();
    else if (description[0] == L'\0')
        m_description.reset(emptyDescription());
    else
        m_description.reset(new XCWString(description));
}

int32_t XCVSVariable::getKind() const {
    return 0;
}
bool XCVSVariable::isTransparent() const {
    return false;
}
bool XCVSVariable::getEnabled() const {
    return m_enabled;
}
void XCVSVariable::setEnabled(bool enabled) {
    m_enabled = enabled;
}

namespace {

// The aggregation kind whose period value is the last reading and whose
// condensation over a longer period is the sum.
const int32_t kRunningTotalAggregation = 8;

} // namespace

bool XCVSVariable::createValueInfo(int32_t typeCode, int32_t aggregation, int32_t unitCode,
                                   int32_t unitsFactor, int32_t decimals, const XCVSFlagSet& flags) {
    if (m_readsRunningTotal)
        aggregation = kRunningTotalAggregation;
    if (!m_valueInfo)
        m_valueInfo.reset(createXCVSValueInfo(aggregation, typeCode, unitCode, unitsFactor, decimals, flags));
    return true;
}

void XCVSVariable::setReadsRunningTotal(bool runningTotal) {
    m_readsRunningTotal = runningTotal;
    if (!runningTotal || !m_valueInfo || m_valueInfo->getAggregation() == kRunningTotalAggregation)
        return;
    const XCVSValueInfo& made = *m_valueInfo;
    m_valueInfo.reset(createXCVSValueInfo(kRunningTotalAggregation, made.getType(), made.getUnits(),
                                          made.getUnitsFactor(), made.getDecimals(), made.getFlags()));
}

XCVSUseInfo& XCVSVariable::useInfo() {
    if (!m_useInfo)
        m_useInfo.reset(new XCVSUseInfo());
    return *m_useInfo;
}

bool XCVSVariable::setUseInfo(const char* description, const XCVSFlagSet& flags, int32_t displayUnitsFactor,
                              int32_t displayDecimals) {
    XCString name;
    if (!description) {
        wideToUtf8(name, m_name);
        description = name.data();
    }
    return useInfo().set(description, flags, displayUnitsFactor, displayDecimals);
}

bool XCVSVariable::setDescriptionText(const char* text) {
    if (!text)
        return false;
    useInfo().setText(text);
    return true;
}

bool XCVSVariable::setStoreInfo(int32_t storeType, int32_t storeCode) {
    if (!m_storeInfo)
        m_storeInfo.reset(new XCVSStoreInfo());
    return m_storeInfo->set(storeType, storeCode);
}

XCVSValueInfo* XCVSVariable::getValueInfo() {
    return m_valueInfo.get();
}
const XCVSValueInfo* XCVSVariable::getValueInfoConst() const {
    return m_valueInfo.get();
}
XCVSUseInfo* XCVSVariable::getUseInfo() {
    return m_useInfo.get();
}
const XCVSUseInfo* XCVSVariable::getUseInfoConst() const {
    return m_useInfo.get();
}
XCVSStoreInfo* XCVSVariable::getStoreInfo() {
    return m_storeInfo.get();
}

void XCVSVariable::storeDisplayFormat(const XCVSValueInfo* valueInfo, bool withUnitsFactor,
                                      int32_t unitsFactor, int32_t decimals) {
    XCVSUseInfo& use = useInfo();
    if (withUnitsFactor) {
        if (unitsFactor == 500)
            unitsFactor = 0;
        else if (unitsFactor == -500 && valueInfo)
            unitsFactor = valueInfo->getUnitsFactor();
        use.setDisplayUnitsFactor(unitsFactor);
    }
    if (decimals == 500 && valueInfo)
        decimals = valueInfo->getDecimals();
    use.setDisplayDecimals(decimals);
}

void XCVSVariable::setDisplayFormat(int32_t unitsFactor, int32_t decimals) {
    storeDisplayFormat(m_valueInfo.get(), true, unitsFactor, decimals);
}

void XCVSVariable::setDisplayDecimals(int32_t decimals) {
    storeDisplayFormat(m_valueInfo.get(), false, 0, decimals);
}

void XCVSVariable::setFlagBits(int32_t first, ...) {
    if (first == -1)
        return;
    XCVSFlagSet flags;
    va_list bits;
    va_start(bits, first);
    try {
        for (int32_t bit = first; bit != -1; bit = va_arg(bits, int32_t))
            flags.set(static_cast<size_t>(bit));
    } catch (...) {
        va_end(bits);
        throw;
    }
    va_end(bits);
    setFlags(flags);
}

void XCVSVariable::setFlags(const XCVSFlagSet& flags) {
    if (!m_valueInfo || !m_useInfo)
        return;
    XCVSFlagSet valueFlags;
    if (flags.test(kFlagForceable))
        valueFlags.set(kFlagForceable);
    XCVSFlagSet useFlags(flags);
    useFlags.reset(kFlagForceable);
    m_valueInfo->setFlags(valueFlags);
    m_useInfo->setFlags(useFlags);
}

void XCVSVariable::setFlag(int32_t bit) {
    if (bit == -1 || !m_valueInfo || !m_useInfo)
        return;
    if (bit == kFlagForceable)
        m_valueInfo->setFlag(bit);
    else
        m_useInfo->setFlag(bit);
}

bool XCVSVariable::getFlags(uint64_t& out) const {
    out = 0;
    if (m_valueInfo)
        out |= m_valueInfo->getFlags().to_ullong();
    if (m_useInfo)
        out |= m_useInfo->getFlags().to_ullong();
    return true;
}

bool XCVSVariable::hasFlag(int32_t bit) const {
    return (m_valueInfo && m_valueInfo->hasFlag(bit)) || (m_useInfo && m_useInfo->hasFlag(bit));
}

// Forwarding to the value information, with the answer given without one.
#define XCVS_FORWARD(Result, signature, call, without)                                                       \
    Result XCVSVariable::signature {                                                                         \
        return m_valueInfo ? m_valueInfo->call : without;                                                    \
    }
#define XCVS_FORWARD_CONST(Result, signature, call, without)                                                 \
    Result XCVSVariable::signature const {                                                                   \
        return m_valueInfo ? m_valueInfo->call : without;                                                    \
    }
// Getters with an out-parameter: unchanged and returned without one.
#define XCVS_FORWARD_OUT(Result, Type, name, call)                                                           \
    Result XCVSVariable::name(Type& out) const {                                                             \
        if (m_valueInfo)                                                                                     \
            m_valueInfo->call(out);                                                                          \
        return out;                                                                                          \
    }

XCVS_FORWARD(bool, setValueLong(int32_t v), addSampleLong(v), false)
XCVS_FORWARD(bool, setValueULong(uint32_t v), addSampleULong(v), false)
XCVS_FORWARD(bool, setValueByte(uint8_t v), addSampleByte(v), false)
XCVS_FORWARD(bool, setValueWord(uint16_t v), addSampleWord(v), false)
XCVS_FORWARD(bool, setValueInt(int32_t v), addSampleInt(v), false)
XCVS_FORWARD(bool, setValueUInt(uint32_t v), addSampleUInt(v), false)
XCVS_FORWARD(bool, setValueFloat(float v), addSampleFloat(v), false)
XCVS_FORWARD(bool, setValueDouble(double v), addSampleDouble(v), false)
XCVS_FORWARD(bool, setValueText(const XCString& v), addSampleText(v), false)
XCVS_FORWARD(bool, setValueWText(const XCWString& v), addSampleWText(v), false)
XCVS_FORWARD(bool, setValueDate(const XCDateTime& v), addSampleDate(v), false)
XCVS_FORWARD(bool, setValueVariant(const XCValue& v), setCurrentValue(v), false)
XCVS_FORWARD(bool, setValueFrom(XCVSValue& v), addSample(v), false)
XCVS_FORWARD(bool, setValueFromConst(const XCVSValue& v), addSample(v), false)

bool XCVSVariable::setValueWChars(const wchar_t* text) {
    if (!text)
        return false;
    return setValueWText(XCWString(text));
}

XCVS_FORWARD_OUT(int32_t, int32_t, getValueLong, getCurrentLong)
XCVS_FORWARD_OUT(uint32_t, uint32_t, getValueULong, getCurrentULong)
XCVS_FORWARD_OUT(uint8_t, uint8_t, getValueByte, getCurrentByte)
XCVS_FORWARD_OUT(uint16_t, uint16_t, getValueWord, getCurrentWord)
XCVS_FORWARD_OUT(int32_t, int32_t, getValueInt, getCurrentInt)
XCVS_FORWARD_OUT(uint32_t, uint32_t, getValueUInt, getCurrentUInt)
XCVS_FORWARD_OUT(float, float, getValueFloat, getCurrentFloat)
XCVS_FORWARD_OUT(double, double, getValueDouble, getCurrentDouble)
XCVS_FORWARD_OUT(XCString&, XCString, getValueText, currentToText)
XCVS_FORWARD_OUT(XCWString&, XCWString, getValueWText, currentToWText)
XCVS_FORWARD_OUT(XCDateTime&, XCDateTime, getValueDate, getCurrentDate)
XCVS_FORWARD_OUT(XCValue&, XCValue, getValueVariant, currentToValue)

XCVS_FORWARD_CONST(uint8_t, getValueStatus(), getCurrentStatus(), 0)
XCVS_FORWARD_CONST(uint8_t, getAggregateStatus(), getAggregateStatus(), 0)

bool XCVSVariable::reset() {
    invalidateValue();
    resetAggregate();
    return true;
}

XCVS_FORWARD(bool, invalidateValue(), invalidateCurrent(), false)
XCVS_FORWARD(bool, resetAggregate(), resetAggregate(), false)

XCVS_FORWARD_OUT(int32_t, int32_t, getAggregateLong, getAggregateLong)
XCVS_FORWARD_OUT(uint32_t, uint32_t, getAggregateULong, getAggregateULong)
XCVS_FORWARD_OUT(uint8_t, uint8_t, getAggregateByte, getAggregateByte)
XCVS_FORWARD_OUT(uint16_t, uint16_t, getAggregateWord, getAggregateWord)
XCVS_FORWARD_OUT(int32_t, int32_t, getAggregateInt, getAggregateInt)
XCVS_FORWARD_OUT(uint32_t, uint32_t, getAggregateUInt, getAggregateUInt)
XCVS_FORWARD_OUT(float, float, getAggregateFloat, getAggregateFloat)
XCVS_FORWARD_OUT(double, double, getAggregateDouble, getAggregateDouble)
XCVS_FORWARD_OUT(XCString&, XCString, getAggregateText, aggregateToText)
XCVS_FORWARD_OUT(XCWString&, XCWString, getAggregateWText, aggregateToWText)
XCVS_FORWARD_OUT(XCDateTime&, XCDateTime, getAggregateDate, getAggregateDate)

XCVS_FORWARD_CONST(bool, isForceable(), isForceable(), false)
XCVS_FORWARD_CONST(bool, hasForcedValue(), hasForcedValue(), false)

void XCVSVariable::clearForcedValue() {
    if (m_valueInfo)
        m_valueInfo->clearForcedValue();
}

XCVS_FORWARD(bool, setForcedLong(int32_t v), setForcedLong(v), false)
XCVS_FORWARD(bool, setForcedULong(uint32_t v), setForcedULong(v), false)
XCVS_FORWARD(bool, setForcedByte(uint8_t v), setForcedByte(v), false)
XCVS_FORWARD(bool, setForcedWord(uint16_t v), setForcedWord(v), false)
XCVS_FORWARD(bool, setForcedInt(int32_t v), setForcedInt(v), false)
XCVS_FORWARD(bool, setForcedUInt(uint32_t v), setForcedUInt(v), false)
XCVS_FORWARD(bool, setForcedFloat(float v), setForcedFloat(v), false)
XCVS_FORWARD(bool, setForcedDouble(double v), setForcedDouble(v), false)
XCVS_FORWARD(bool, setForcedText(const XCString& v), setForcedText(v), false)
XCVS_FORWARD(bool, setForcedWText(const XCWString& v), setForcedWText(v), false)
XCVS_FORWARD(bool, setForcedDate(const XCDateTime& v), setForcedDate(v), false)
XCVS_FORWARD(bool, setForcedVariant(const XCValue& v), setForcedValue(v), false)

XCVS_FORWARD_OUT(int32_t, int32_t, getForcedLong, getForcedLong)
XCVS_FORWARD_OUT(uint32_t, uint32_t, getForcedULong, getForcedULong)
XCVS_FORWARD_OUT(uint8_t, uint8_t, getForcedByte, getForcedByte)
XCVS_FORWARD_OUT(uint16_t, uint16_t, getForcedWord, getForcedWord)
XCVS_FORWARD_OUT(int32_t, int32_t, getForcedInt, getForcedInt)
XCVS_FORWARD_OUT(uint32_t, uint32_t, getForcedUInt, getForcedUInt)
XCVS_FORWARD_OUT(float, float, getForcedFloat, getForcedFloat)
XCVS_FORWARD_OUT(double, double, getForcedDouble, getForcedDouble)
XCVS_FORWARD_OUT(XCString&, XCString, getForcedText, forcedToText)
XCVS_FORWARD_OUT(XCWString&, XCWString, getForcedWText, forcedToWText)
XCVS_FORWARD_OUT(XCDateTime&, XCDateTime, getForcedDate, getForcedDate)
XCVS_FORWARD_OUT(XCValue&, XCValue, getForcedVariant, forcedToValue)

XCVS_FORWARD(bool, applyForcedValue(bool clear), applyForcedValue(clear), false)

#define XCVS_ASSIGN(name, Type, call)                                                                        \
    void XCVSVariable::name(const Type& v) {                                                                 \
        if (m_valueInfo)                                                                                     \
            m_valueInfo->call(v);                                                                            \
    }
XCVS_ASSIGN(assignLong, int32_t, assignCurrentLong)
XCVS_ASSIGN(assignULong, uint32_t, assignCurrentULong)
XCVS_ASSIGN(assignByte, uint8_t, assignCurrentByte)
XCVS_ASSIGN(assignWord, uint16_t, assignCurrentWord)
XCVS_ASSIGN(assignInt, int32_t, assignCurrentInt)
XCVS_ASSIGN(assignUInt, uint32_t, assignCurrentUInt)
XCVS_ASSIGN(assignFloat, float, assignCurrentFloat)
XCVS_ASSIGN(assignDouble, double, assignCurrentDouble)
XCVS_ASSIGN(assignText, XCString, assignCurrentText)
XCVS_ASSIGN(assignWText, XCWString, assignCurrentWText)
XCVS_ASSIGN(assignDate, XCDateTime, assignCurrentDate)
#undef XCVS_ASSIGN

XCVS_FORWARD_CONST(bool, valueEqualsLong(const int32_t& v), currentEqualsLong(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsULong(const uint32_t& v), currentEqualsULong(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsByte(const uint8_t& v), currentEqualsByte(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsWord(const uint16_t& v), currentEqualsWord(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsInt(const int32_t& v), currentEqualsInt(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsUInt(const uint32_t& v), currentEqualsUInt(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsFloat(const float& v), currentEqualsFloat(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsDouble(const double& v), currentEqualsDouble(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsText(const XCString& v), currentEqualsText(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsWText(const XCWString& v), currentEqualsWText(v), false)
XCVS_FORWARD_CONST(bool, valueEqualsDate(const XCDateTime& v), currentEqualsDate(v), false)

XCVS_FORWARD_CONST(int32_t, valueAsLong(), asLong(), 0)
XCVS_FORWARD_CONST(uint32_t, valueAsULong(), asULong(), 0)
XCVS_FORWARD_CONST(uint8_t, valueAsByte(), asByte(), 0)
XCVS_FORWARD_CONST(uint16_t, valueAsWord(), asWord(), 0)
XCVS_FORWARD_CONST(int32_t, valueAsInt(), asInt(), 0)
XCVS_FORWARD_CONST(uint32_t, valueAsUInt(), asUInt(), 0)
XCVS_FORWARD_CONST(float, valueAsFloat(), asFloat(), 0.0f)
XCVS_FORWARD_CONST(double, valueAsDouble(), asDouble(), 0.0)
XCVS_FORWARD_CONST(double, getDouble(), asDouble(), 0.0)

#undef XCVS_FORWARD
#undef XCVS_FORWARD_CONST
#undef XCVS_FORWARD_OUT

void XCVSVariable::setValueFormat(int32_t unitsFactor, int32_t decimals) {
    if (!m_valueInfo)
        return;
    m_valueInfo->setUnitsFactor(unitsFactor);
    m_valueInfo->setDecimals(decimals);
}

int32_t XCVSVariable::getDisplayUnitsFactor() const {
    return m_useInfo ? m_useInfo->getDisplayUnitsFactor() : -500;
}

int32_t XCVSVariable::getDisplayDecimals() const {
    return m_useInfo ? m_useInfo->getDisplayDecimals() : 500;
}

void XCVSVariable::setUnits(int32_t unitCode) {
    if (m_valueInfo)
        m_valueInfo->setUnits(unitCode);
}

int32_t XCVSVariable::getUnits() const {
    return m_valueInfo ? m_valueInfo->getUnits() : 0;
}
int32_t XCVSVariable::getDecimals() const {
    return m_valueInfo ? m_valueInfo->getDecimals() : 0;
}
int32_t XCVSVariable::getUnitsFactor() const {
    return m_valueInfo ? m_valueInfo->getUnitsFactor() : 0;
}
