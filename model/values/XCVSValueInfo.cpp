#include "model/values/XCVSValueInfo.h"

#include <cmath>
#include <cwchar>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

namespace {

// The locks of the forced values (see the class comment). No operation holds
// two of them, so sharing one between informations cannot deadlock.
constexpr size_t kForcedLocks = 64;

std::mutex& forcedLock(const void* info) {
    // Made once and never destroyed: an information destroyed late in the
    // process's exit still finds its lock.
    static std::mutex* const locks = new std::mutex[kForcedLocks];
    const uintptr_t address = reinterpret_cast<uintptr_t>(info);
    // Blocks are at least 8-byte aligned and a value information takes
    // more than 64 bytes: the bits above spread neighbours.
    return locks[((address >> 4) ^ (address >> 10)) % kForcedLocks];
}

int32_t plainUnitsFactor(int32_t unitsFactor) {
    return (unitsFactor == -500 || unitsFactor == 500) ? 0 : unitsFactor;
}

int32_t plainDecimals(int32_t decimals) {
    return decimals == 500 ? 0 : decimals;
}

double parseLeading(const char* text, char** end) {
    return std::strtod(text, end);
}
double parseLeading(const wchar_t* text, wchar_t** end) {
    return std::wcstod(text, end);
}
long parseInteger(const char* text, char** end) {
    return std::strtol(text, end, 10);
}
long parseInteger(const wchar_t* text, wchar_t** end) {
    return std::wcstol(text, end, 10);
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool setOwnText(XCVSValue& value, const char* text) {
    return value.setText(XCString(text));
}
bool setOwnText(XCVSValue& value, const wchar_t* text) {
    return value.setWText(XCWString(text));
}

// True when the parser stopped after at least one character and only
// blanks follow.
template <typename Unit> bool readToEnd(const Unit* text, const Unit* end) {
    if (end == text)
        return false;
    while (isSpace(*end))
        ++end;
    return *end == 0;
}

// Stores a text into a forced value. A numeric value takes only a text that
// is one finite number as a whole (a text that is no number would read as 0
// and be written to the device): a decimal integer through the value's own
// text setter, any other number (a fraction, an exponent, a hexadecimal
// text) as that number. Text and date-time values use their own setter.
template <typename Unit> bool setForcedFromText(XCVSValue& forced, const Unit* text) {
    if (!forced.isSameFamily(XCVSValue::TypeDOUBLE))
        return setOwnText(forced, text);
    Unit* end = nullptr;
    const double v = parseLeading(text, &end);
    if (!readToEnd(text, end) || !std::isfinite(v))
        return false;
    parseInteger(text, &end);
    if (readToEnd(text, end))
        return setOwnText(forced, text);
    return forced.setDouble(v);
}

} // namespace

XCVSValueInfo::XCVSValueInfo(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                             const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags, typeCode) {}

XCVSValueInfo::XCVSValueInfo(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                             const XCVSFlagSet& flags, int32_t aggregateType)
    : m_current(createXCVSValue(typeCode)), m_aggregate(createXCVSValue(aggregateType)), m_typeCode(typeCode),
      m_unitCode(unitCode), m_unitsFactor(plainUnitsFactor(unitsFactor)), m_decimals(plainDecimals(decimals)),
      m_flags(flags) {}

XCVSValueInfo::~XCVSValueInfo() = default;

int32_t XCVSValueInfo::getAggregation() const {
    return 0;
}

XCVSValue* XCVSValueInfo::createValue(int32_t typeCode) const {
    return createXCVSValue(typeCode);
}

bool XCVSValueInfo::addSample(const XCVSValue& sample) {
    switch (sample.getType()) {
    case XCVSValue::TypeLONG:
        return addSampleLong(sample.asLong());
    case XCVSValue::TypeULONG:
        return addSampleULong(sample.asULong());
    case XCVSValue::TypeBYTE:
        return addSampleByte(sample.asByte());
    case XCVSValue::TypeWORD:
        return addSampleWord(sample.asWord());
    case XCVSValue::TypeINT:
        return addSampleInt(sample.asInt());
    case XCVSValue::TypeUINT:
        return addSampleUInt(sample.asUInt());
    case XCVSValue::TypeFLOAT:
        return addSampleFloat(sample.asFloat());
    case XCVSValue::TypeDOUBLE:
        return addSampleDouble(sample.asDouble());
    case XCVSValue::TypeCHAR: {
        XCString text;
        return m_current->setText(sample.toText(text));
    }
    case XCVSValue::TypeWCHAR: {
        XCWString text;
        return m_current->setWText(sample.toWText(text));
    }
    case XCVSValue::TypeDATE: {
        XCDateTime date;
        return m_current->setDate(sample.getDate(date));
    }
    default:
        return false;
    }
}

bool XCVSValueInfo::addSampleLong(int32_t v) {
    return m_current->setLong(v);
}
bool XCVSValueInfo::addSampleULong(uint32_t v) {
    return m_current->setULong(v);
}
bool XCVSValueInfo::addSampleByte(uint8_t v) {
    return m_current->setByte(v);
}
bool XCVSValueInfo::addSampleWord(uint16_t v) {
    return m_current->setWord(v);
}
bool XCVSValueInfo::addSampleInt(int32_t v) {
    return m_current->setInt(v);
}
bool XCVSValueInfo::addSampleUInt(uint32_t v) {
    return m_current->setUInt(v);
}
bool XCVSValueInfo::addSampleFloat(float v) {
    return m_current->setFloat(v);
}
bool XCVSValueInfo::addSampleDouble(double v) {
    return m_current->setDouble(v);
}
bool XCVSValueInfo::addSampleText(const XCString& v) {
    return m_current->setText(v);
}
bool XCVSValueInfo::addSampleWText(const XCWString& v) {
    return m_current->setWText(v);
}
bool XCVSValueInfo::addSampleDate(const XCDateTime& v) {
    return m_current->setDate(v);
}

bool XCVSValueInfo::setCurrentValue(const XCValue& value) {
    return m_current->setValue(value);
}

uint8_t XCVSValueInfo::getCurrentStatus() const {
    return m_current->getStatus();
}

bool XCVSValueInfo::invalidateCurrent() {
    m_current->setStatus(0);
    return true;
}

int32_t& XCVSValueInfo::getCurrentLong(int32_t& out) const {
    return m_current->getLong(out);
}
uint32_t& XCVSValueInfo::getCurrentULong(uint32_t& out) const {
    return m_current->getULong(out);
}
uint8_t& XCVSValueInfo::getCurrentByte(uint8_t& out) const {
    return m_current->getByte(out);
}
uint16_t& XCVSValueInfo::getCurrentWord(uint16_t& out) const {
    return m_current->getWord(out);
}
int32_t& XCVSValueInfo::getCurrentInt(int32_t& out) const {
    return m_current->getInt(out);
}
uint32_t& XCVSValueInfo::getCurrentUInt(uint32_t& out) const {
    return m_current->getUInt(out);
}
float& XCVSValueInfo::getCurrentFloat(float& out) const {
    return m_current->getFloat(out);
}
double& XCVSValueInfo::getCurrentDouble(double& out) const {
    return m_current->getDouble(out);
}
XCString& XCVSValueInfo::currentToText(XCString& out) const {
    return m_current->toText(out);
}
XCWString& XCVSValueInfo::currentToWText(XCWString& out) const {
    return m_current->toWText(out);
}
XCDateTime& XCVSValueInfo::getCurrentDate(XCDateTime& out) const {
    return m_current->getDate(out);
}
XCValue& XCVSValueInfo::currentToValue(XCValue& out) const {
    return m_current->toValue(out);
}

bool XCVSValueInfo::resetAggregate() {
    m_aggregate->setStatus(0);
    return true;
}

uint8_t XCVSValueInfo::getAggregateStatus() const {
    return m_aggregate->getStatus();
}

// The period value: the aggregate when the period has one, else the
// current value.
#define XCVS_PERIOD_VALUE(Type, name, aggregateOp, currentOp)                                                \
    Type& XCVSValueInfo::name(Type& out) const {                                                             \
        return m_aggregate->getStatus() != 0 ? m_aggregate->aggregateOp(out) : currentOp(out);               \
    }
XCVS_PERIOD_VALUE(int32_t, getAggregateLong, getLong, getCurrentLong)
XCVS_PERIOD_VALUE(uint32_t, getAggregateULong, getULong, getCurrentULong)
XCVS_PERIOD_VALUE(uint8_t, getAggregateByte, getByte, getCurrentByte)
XCVS_PERIOD_VALUE(uint16_t, getAggregateWord, getWord, getCurrentWord)
XCVS_PERIOD_VALUE(int32_t, getAggregateInt, getInt, getCurrentInt)
XCVS_PERIOD_VALUE(uint32_t, getAggregateUInt, getUInt, getCurrentUInt)
XCVS_PERIOD_VALUE(float, getAggregateFloat, getFloat, getCurrentFloat)
XCVS_PERIOD_VALUE(double, getAggregateDouble, getDouble, getCurrentDouble)
XCVS_PERIOD_VALUE(XCString, aggregateToText, toText, currentToText)
XCVS_PERIOD_VALUE(XCWString, aggregateToWText, toWText, currentToWText)
XCVS_PERIOD_VALUE(XCDateTime, getAggregateDate, getDate, getCurrentDate)
#undef XCVS_PERIOD_VALUE

bool XCVSValueInfo::isForceable() const {
    return m_flags.test(kFlagForceable);
}

bool XCVSValueInfo::hasForcedValue() const {
    if (!isForceable())
        return false;
    std::lock_guard<std::mutex> lock(forcedLock(this));
    return m_forced != nullptr;
}

void XCVSValueInfo::clearForcedValue() {
    std::unique_ptr<XCVSValue> old;
    std::unique_lock<std::mutex> lock(forcedLock(this));
    old = std::move(m_forced);
    lock.unlock();
}

template <typename Setter> bool XCVSValueInfo::storeForced(Setter setter) {
    if (!isForceable())
        return false;
    // The new value is made outside the lock; only the exchange is locked.
    std::unique_ptr<XCVSValue> fresh(createXCVSValue(m_typeCode));
    if (!setter(*fresh))
        return false;
    std::unique_lock<std::mutex> lock(forcedLock(this));
    m_forced.swap(fresh);
    lock.unlock();
    // fresh now holds the replaced value and is deleted outside the lock.
    return true;
}

template <typename Reader> bool XCVSValueInfo::readForced(Reader reader) const {
    std::lock_guard<std::mutex> lock(forcedLock(this));
    if (!m_forced)
        return false;
    reader(*m_forced);
    return true;
}

bool XCVSValueInfo::setForcedLong(int32_t v) {
    return storeForced([v](XCVSValue& f) { return f.setLong(v); });
}
bool XCVSValueInfo::setForcedULong(uint32_t v) {
    return storeForced([v](XCVSValue& f) { return f.setULong(v); });
}
bool XCVSValueInfo::setForcedByte(uint8_t v) {
    return storeForced([v](XCVSValue& f) { return f.setByte(v); });
}
bool XCVSValueInfo::setForcedWord(uint16_t v) {
    return storeForced([v](XCVSValue& f) { return f.setWord(v); });
}
bool XCVSValueInfo::setForcedInt(int32_t v) {
    return storeForced([v](XCVSValue& f) { return f.setInt(v); });
}
bool XCVSValueInfo::setForcedUInt(uint32_t v) {
    return storeForced([v](XCVSValue& f) { return f.setUInt(v); });
}
bool XCVSValueInfo::setForcedFloat(float v) {
    return storeForced([v](XCVSValue& f) { return f.setFloat(v); });
}
bool XCVSValueInfo::setForcedDouble(double v) {
    return storeForced([v](XCVSValue& f) { return f.setDouble(v); });
}
bool XCVSValueInfo::setForcedText(const XCString& v) {
    return storeForced([&v](XCVSValue& f) { return setForcedFromText(f, v.data()); });
}
bool XCVSValueInfo::setForcedWText(const XCWString& v) {
    return storeForced([&v](XCVSValue& f) { return setForcedFromText(f, v.data()); });
}
bool XCVSValueInfo::setForcedDate(const XCDateTime& v) {
    return storeForced([&v](XCVSValue& f) { return f.setDate(v); });
}
bool XCVSValueInfo::setForcedValue(const XCValue& v) {
    return storeForced([&v](XCVSValue& f) {
        switch (v.getType()) {
        case XCValue::TypeWString:
            return setForcedFromText(f, v.getWString());
        case XCValue::TypeString:
            return setForcedFromText(f, v.getString());
        default:
            return f.setValue(v);
        }
    });
}

int32_t XCVSValueInfo::getForcedLong(int32_t& out) const {
    readForced([&out](const XCVSValue& f) { f.getLong(out); });
    return out;
}
uint32_t XCVSValueInfo::getForcedULong(uint32_t& out) const {
    readForced([&out](const XCVSValue& f) { f.getULong(out); });
    return out;
}
uint8_t XCVSValueInfo::getForcedByte(uint8_t& out) const {
    readForced([&out](const XCVSValue& f) { f.getByte(out); });
    return out;
}
uint16_t XCVSValueInfo::getForcedWord(uint16_t& out) const {
    readForced([&out](const XCVSValue& f) { f.getWord(out); });
    return out;
}
int32_t XCVSValueInfo::getForcedInt(int32_t& out) const {
    readForced([&out](const XCVSValue& f) { f.getInt(out); });
    return out;
}
uint32_t XCVSValueInfo::getForcedUInt(uint32_t& out) const {
    readForced([&out](const XCVSValue& f) { f.getUInt(out); });
    return out;
}
float XCVSValueInfo::getForcedFloat(float& out) const {
    readForced([&out](const XCVSValue& f) { f.getFloat(out); });
    return out;
}
double XCVSValueInfo::getForcedDouble(double& out) const {
    readForced([&out](const XCVSValue& f) { f.getDouble(out); });
    return out;
}
XCString& XCVSValueInfo::forcedToText(XCString& out) const {
    readForced([&out](const XCVSValue& f) { f.toText(out); });
    return out;
}
XCWString& XCVSValueInfo::forcedToWText(XCWString& out) const {
    readForced([&out](const XCVSValue& f) { f.toWText(out); });
    return out;
}
XCDateTime& XCVSValueInfo::getForcedDate(XCDateTime& out) const {
    readForced([&out](const XCVSValue& f) { f.getDate(out); });
    return out;
}
XCValue& XCVSValueInfo::forcedToValue(XCValue& out) const {
    readForced([&out](const XCVSValue& f) { f.toValue(out); });
    return out;
}

bool XCVSValueInfo::applyForcedValue(bool clear) {
    if (!isForceable())
        return false;
    std::unique_ptr<XCVSValue> taken;
    std::unique_lock<std::mutex> lock(forcedLock(this));
    if (!m_forced)
        return false;
    const bool copied = m_current->assign(*m_forced);
    // Copy and discard under one hold of the lock: a force arriving between
    // the two would otherwise be discarded without ever being applied.
    if (clear)
        taken = std::move(m_forced);
    lock.unlock();
    return copied;
}

int32_t XCVSValueInfo::asLong() const {
    return m_current->asLong();
}
uint32_t XCVSValueInfo::asULong() const {
    return m_current->asULong();
}
uint8_t XCVSValueInfo::asByte() const {
    return m_current->asByte();
}
uint16_t XCVSValueInfo::asWord() const {
    return m_current->asWord();
}
int32_t XCVSValueInfo::asInt() const {
    return m_current->asInt();
}
uint32_t XCVSValueInfo::asUInt() const {
    return m_current->asUInt();
}
float XCVSValueInfo::asFloat() const {
    return m_current->asFloat();
}
double XCVSValueInfo::asDouble() const {
    return m_current->asDouble();
}

int32_t XCVSValueInfo::getType() const {
    return m_current->getType();
}

bool XCVSValueInfo::hasFlag(int32_t bit) const {
    return bit >= 0 && bit <= kFlagLastBit && m_flags.test(static_cast<size_t>(bit));
}

const XCVSFlagSet& XCVSValueInfo::setFlag(int32_t bit) {
    if (bit != -1)
        m_flags.set(static_cast<size_t>(bit));
    return m_flags;
}

bool XCVSValueInfo::currentEqualsLong(const int32_t& v) const {
    return m_current->equalsLong(v);
}
bool XCVSValueInfo::currentEqualsULong(const uint32_t& v) const {
    return m_current->equalsULong(v);
}
bool XCVSValueInfo::currentEqualsByte(const uint8_t& v) const {
    return m_current->equalsByte(v);
}
bool XCVSValueInfo::currentEqualsWord(const uint16_t& v) const {
    return m_current->equalsWord(v);
}
bool XCVSValueInfo::currentEqualsInt(const int32_t& v) const {
    return m_current->equalsInt(v);
}
bool XCVSValueInfo::currentEqualsUInt(const uint32_t& v) const {
    return m_current->equalsUInt(v);
}
bool XCVSValueInfo::currentEqualsFloat(const float& v) const {
    return m_current->equalsFloat(v);
}
bool XCVSValueInfo::currentEqualsDouble(const double& v) const {
    return m_current->equalsDouble(v);
}
bool XCVSValueInfo::currentEqualsText(const XCString& v) const {
    return m_current->equalsText(v);
}
bool XCVSValueInfo::currentEqualsWText(const XCWString& v) const {
    return m_current->equalsWText(v);
}
bool XCVSValueInfo::currentEqualsDate(const XCDateTime& v) const {
    return m_current->equalsDate(v);
}

#define XCVS_ASSIGN_CURRENT(name, Type, setter)                                                              \
    XCVSValueInfo& XCVSValueInfo::name(const Type& v) {                                                      \
        m_current->setter(v);                                                                                \
        return *this;                                                                                        \
    }
XCVS_ASSIGN_CURRENT(assignCurrentLong, int32_t, setLong)
XCVS_ASSIGN_CURRENT(assignCurrentULong, uint32_t, setULong)
XCVS_ASSIGN_CURRENT(assignCurrentByte, uint8_t, setByte)
XCVS_ASSIGN_CURRENT(assignCurrentWord, uint16_t, setWord)
XCVS_ASSIGN_CURRENT(assignCurrentInt, int32_t, setInt)
XCVS_ASSIGN_CURRENT(assignCurrentUInt, uint32_t, setUInt)
XCVS_ASSIGN_CURRENT(assignCurrentFloat, float, setFloat)
XCVS_ASSIGN_CURRENT(assignCurrentDouble, double, setDouble)
XCVS_ASSIGN_CURRENT(assignCurrentText, XCString, setText)
XCVS_ASSIGN_CURRENT(assignCurrentWText, XCWString, setWText)
XCVS_ASSIGN_CURRENT(assignCurrentDate, XCDateTime, setDate)
#undef XCVS_ASSIGN_CURRENT
