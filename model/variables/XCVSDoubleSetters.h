/*
 * Generates the bodies of typed setters, so that a class writes only its own setValueDouble and
 * gets the others by macro. A declaration macro goes inside the class, and the definition macro of
 * the same group goes into one source file with the class's name as argument. A call then runs
 * from the typed setter through a conversion, where one is needed, to setValueDouble, whose result
 * goes back to the caller. The macros do not declare setValueDouble, and the base must have
 * virtual setters with the same signatures, as the declarations use override.
 */
#pragma once

// For variable kinds that turn every reading into a double for their own
// setValueDouble: the other typed setters convert their argument (integers
// and floats by value, texts by the C library's parsers, where a text
// without a number gives 0.0, date-times as Unix seconds) and call it.

#include <cstdint>

#include "foundation/text/XCStringT.h"

// A forward declaration is enough, because the macros only pass dates on by reference.
class XCDateTime;

// Declarations, inside the class.
#define XCVS_DOUBLE_ROUTED_SETTERS                                                                           \
    bool setValueLong(int32_t v) override;                                                                   \
    bool setValueULong(uint32_t v) override;                                                                 \
    bool setValueByte(uint8_t v) override;                                                                   \
    bool setValueWord(uint16_t v) override;                                                                  \
    bool setValueInt(int32_t v) override;                                                                    \
    bool setValueUInt(uint32_t v) override;                                                                  \
    bool setValueFloat(float v) override;                                                                    \
    bool setValueText(const XCString& v) override;                                                           \
    bool setValueWText(const XCWString& v) override;                                                         \
    bool setValueDate(const XCDateTime& v) override;

// For the kinds that also take variants and typed values that way: a
// number variant goes through setValueDouble and any other variant gives
// false; a typed value gives its double.
#define XCVS_DOUBLE_ROUTED_VARIANT_SETTERS                                                                   \
    bool setValueVariant(const XCValue& v) override;                                                         \
    bool setValueFrom(XCVSValue& v) override;                                                                \
    bool setValueFromConst(const XCVSValue& v) override;

// Both types appear here only as reference parameters, so including this header does not pull in
// theirs.
class XCValue;
class XCVSValue;
// The number of a variant for such a kind: false for any other variant.
bool readingOfVariant(const XCValue& v, double& reading);
// Takes a const reference, so setValueFrom and setValueFromConst can share it although the first
// receives a non-const object. It has no failure result: the setters pass whatever it returns to
// setValueDouble.
double readingOfValue(const XCVSValue& v);

// Skips leading white space, reads a number and ignores what follows: "42abc" gives 42.0. The text
// "0" and a text without a number both give 0.0, so setValueDouble cannot tell them apart. The
// decimal separator follows the C locale in force.
double readingOfText(const XCString& text);
// The wide overload lets the macros write readingOfText(v) for both text types and leaves the
// choice of parser to the compiler.
double readingOfText(const XCWString& text);
// A date one minute after the start of 1970 UTC gives 60.0; setValueDouble cannot see that the
// number came from a date.
double readingOfDate(const XCDateTime& date);

// Definitions, in the class's source.
#define XCVS_DEFINE_DOUBLE_ROUTED_SETTERS(Class)                                                             \
    bool Class::setValueLong(int32_t v) {                                                                    \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueULong(uint32_t v) {                                                                  \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueByte(uint8_t v) {                                                                    \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueWord(uint16_t v) {                                                                   \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueInt(int32_t v) {                                                                     \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueUInt(uint32_t v) {                                                                   \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueFloat(float v) {                                                                     \
        return setValueDouble(v);                                                                            \
    }                                                                                                        \
    bool Class::setValueText(const XCString& v) {                                                            \
        return setValueDouble(readingOfText(v));                                                             \
    }                                                                                                        \
    bool Class::setValueWText(const XCWString& v) {                                                          \
        return setValueDouble(readingOfText(v));                                                             \
    }                                                                                                        \
    bool Class::setValueDate(const XCDateTime& v) {                                                          \
        return setValueDouble(readingOfDate(v));                                                             \
    }

// setValueVariant relies on the order of its && operands: readingOfVariant fills reading first,
// and when it gives false, setValueDouble is not called. A false result can thus mean a variant of
// another type or a refusal by setValueDouble. The other two setters call setValueDouble in every
// case. The class must also expand XCVS_DOUBLE_ROUTED_VARIANT_SETTERS, since members defined
// outside a class have to be declared in it. Every line but the last needs its backslash, and a
// line comment inside the body would swallow the lines joined to it.
#define XCVS_DEFINE_DOUBLE_ROUTED_VARIANT_SETTERS(Class)                                                     \
    bool Class::setValueVariant(const XCValue& v) {                                                          \
        double reading = 0.0;                                                                                \
        return readingOfVariant(v, reading) && setValueDouble(reading);                                      \
    }                                                                                                        \
    bool Class::setValueFrom(XCVSValue& v) {                                                                 \
        return setValueDouble(readingOfValue(v));                                                            \
    }                                                                                                        \
    bool Class::setValueFromConst(const XCVSValue& v) {                                                      \
        return setValueDouble(readingOfValue(v));                                                            \
    }
