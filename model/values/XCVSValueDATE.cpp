#include "model/values/XCVSValueDATE.h"

#include "model/values/XCVSConversions.h"
#include "model/values/XCValue.h"

int32_t XCVSValueDATE::getType() const {
    return TypeDATE;
}

bool XCVSValueDATE::setDate(const XCDateTime& v) {
    put(v);
    setStatus(1);
    return true;
}

// Of the numbers only a DOUBLE is taken, as a Unix time.
bool XCVSValueDATE::setLong(int32_t) {
    return false;
}
bool XCVSValueDATE::setULong(uint32_t) {
    return false;
}
bool XCVSValueDATE::setByte(uint8_t) {
    return false;
}
bool XCVSValueDATE::setWord(uint16_t) {
    return false;
}
bool XCVSValueDATE::setInt(int32_t) {
    return false;
}
bool XCVSValueDATE::setUInt(uint32_t) {
    return false;
}
bool XCVSValueDATE::setFloat(float) {
    return false;
}
bool XCVSValueDATE::setDouble(double v) {
    return setDate(XCDateTime(v));
}

bool XCVSValueDATE::setText(const XCString& v) {
    XCDateTime parsed;
    return parseCompactDateTime(v, parsed) && setDate(parsed);
}

bool XCVSValueDATE::setWText(const XCWString& v) {
    XCDateTime parsed;
    return parseCompactDateTime(v, parsed) && setDate(parsed);
}

// A number other than DOUBLE leaves the temporary invalid, and the value
// becomes the invalid date-time.
bool XCVSValueDATE::assign(const XCVSValue& other) {
    XCDateTime v;
    other.getDate(v);
    return setDate(v);
}

// Readers: the Unix time as a DOUBLE; no other number form.
int32_t& XCVSValueDATE::getLong(int32_t& out) const {
    return out;
}
uint32_t& XCVSValueDATE::getULong(uint32_t& out) const {
    return out;
}
uint8_t& XCVSValueDATE::getByte(uint8_t& out) const {
    return out;
}
uint16_t& XCVSValueDATE::getWord(uint16_t& out) const {
    return out;
}
int32_t& XCVSValueDATE::getInt(int32_t& out) const {
    return out;
}
uint32_t& XCVSValueDATE::getUInt(uint32_t& out) const {
    return out;
}
float& XCVSValueDATE::getFloat(float& out) const {
    return out;
}
double& XCVSValueDATE::getDouble(double& out) const {
    return out = load().toUnixTime();
}

int32_t XCVSValueDATE::asLong() const {
    return 0;
}
uint32_t XCVSValueDATE::asULong() const {
    return 0;
}
uint8_t XCVSValueDATE::asByte() const {
    return 0;
}
uint16_t XCVSValueDATE::asWord() const {
    return 0;
}
int32_t XCVSValueDATE::asInt() const {
    return 0;
}
uint32_t XCVSValueDATE::asUInt() const {
    return 0;
}
float XCVSValueDATE::asFloat() const {
    return 0.0f;
}
double XCVSValueDATE::asDouble() const {
    return load().toUnixTime();
}

XCString& XCVSValueDATE::toText(XCString& out) const {
    formatCompactDateTime(out, load());
    return out;
}

XCWString& XCVSValueDATE::toWText(XCWString& out) const {
    formatCompactDateTime(out, load());
    return out;
}

XCDateTime& XCVSValueDATE::getDate(XCDateTime& out) const {
    return out = load();
}

XCValue& XCVSValueDATE::toValue(XCValue& out) const {
    out.setDouble(load().toUnixTime());
    return out;
}

// Comparisons with numbers: a DOUBLE is compared with the Unix time; every
// other number type answers false.
#define DATE_NUMBER_COMPARISONS(Suffix, Arg)                                                                 \
    bool XCVSValueDATE::equals##Suffix(const Arg&) const {                                                   \
        return false;                                                                                        \
    }                                                                                                        \
    bool XCVSValueDATE::lessThan##Suffix(const Arg&) const {                                                 \
        return false;                                                                                        \
    }                                                                                                        \
    bool XCVSValueDATE::greaterThan##Suffix(const Arg&) const {                                              \
        return false;                                                                                        \
    }                                                                                                        \
    XCVSValue& XCVSValueDATE::add##Suffix(const Arg&) {                                                      \
        return *this;                                                                                        \
    }

DATE_NUMBER_COMPARISONS(Long, int32_t)
DATE_NUMBER_COMPARISONS(ULong, uint32_t)
DATE_NUMBER_COMPARISONS(Byte, uint8_t)
DATE_NUMBER_COMPARISONS(Word, uint16_t)
DATE_NUMBER_COMPARISONS(Int, int32_t)
DATE_NUMBER_COMPARISONS(UInt, uint32_t)
DATE_NUMBER_COMPARISONS(Float, float)

bool XCVSValueDATE::equalsDouble(const double& v) const {
    return load().toUnixTime() == v;
}
bool XCVSValueDATE::lessThanDouble(const double& v) const {
    return load().toUnixTime() < v;
}
bool XCVSValueDATE::greaterThanDouble(const double& v) const {
    return load().toUnixTime() > v;
}
XCVSValue& XCVSValueDATE::addDouble(const double&) {
    return *this;
}

// Comparisons with a compact date text; a text that does not parse answers
// false to all three.
#define DATE_TEXT_COMPARISONS(Suffix, Arg)                                                                   \
    bool XCVSValueDATE::equals##Suffix(const Arg& v) const {                                                 \
        XCDateTime d;                                                                                        \
        return parseCompactDateTime(v, d) && load() == d;                                                    \
    }                                                                                                        \
    bool XCVSValueDATE::lessThan##Suffix(const Arg& v) const {                                               \
        XCDateTime d;                                                                                        \
        return parseCompactDateTime(v, d) && load() < d;                                                     \
    }                                                                                                        \
    bool XCVSValueDATE::greaterThan##Suffix(const Arg& v) const {                                            \
        XCDateTime d;                                                                                        \
        return parseCompactDateTime(v, d) && load() > d;                                                     \
    }                                                                                                        \
    XCVSValue& XCVSValueDATE::add##Suffix(const Arg&) {                                                      \
        return *this;                                                                                        \
    }

DATE_TEXT_COMPARISONS(Text, XCString)
DATE_TEXT_COMPARISONS(WText, XCWString)

bool XCVSValueDATE::equalsDate(const XCDateTime& v) const {
    return load() == v;
}
bool XCVSValueDATE::lessThanDate(const XCDateTime& v) const {
    return load() < v;
}
bool XCVSValueDATE::greaterThanDate(const XCDateTime& v) const {
    return load() > v;
}
XCVSValue& XCVSValueDATE::addDate(const XCDateTime&) {
    return *this;
}

// The other read as a date-time into a temporary that starts invalid.
bool XCVSValueDATE::equals(const XCVSValue& other) const {
    XCDateTime v;
    other.getDate(v);
    return load() == v;
}
