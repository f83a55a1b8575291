#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XCValueComplex;

// The variant value of the system: nothing, a number, a wide or narrow text,
// or a structured payload. Texts and payloads live on the heap and belong to
// this value alone; assignment makes an independent deep copy.
//
// Type codes: 0 empty, 2 number, 3 wide text, 5 structured payload (a kind of
// XCValueComplex), 6 narrow text. Types 3, 5 and 6 always hold a payload;
// types 0 and 2 never do.
class XCValue {
public:
    enum : uint8_t { TypeEmpty = 0, TypeDouble = 2, TypeWString = 3, TypeComplex = 5, TypeString = 6 };

    XCValue() = default;
    XCValue(const XCValue& other);
    virtual ~XCValue();

    // An independent deep copy of the other value. The new content is built
    // before the old one is released, so assigning a value to itself keeps
    // its content.
    XCValue& operator=(const XCValue& other);

    // Releases the payload; the type becomes 0. The number keeps its bits.
    void clear();

    void setDouble(double value);
    // A copy of the text; null gives the empty text.
    void setWString(const wchar_t* text);
    void setEmptyWString();
    // A copy of the bytes up to the terminating zero; null gives the empty
    // text.
    void setString(const char* text);
    // A deep copy of the payload; the argument stays the caller's. A payload
    // whose kind is none of the known kinds (1 to 19) leaves the value empty.
    // The argument may be this value's own payload.
    void setComplex(const XCValueComplex& payload);

    uint8_t getType() const { return m_type; }
    // The number; meaningful only for type 2.
    double getDouble() const { return m_number; }
    // The wide text for type 3, an empty text for every other type (no
    // conversion).
    const wchar_t* getWString() const {
        return m_type == TypeWString ? static_cast<const XCWString*>(m_payload)->data() : L"";
    }
    // The narrow text for type 6, an empty text for every other type.
    const char* getString() const {
        return m_type == TypeString ? static_cast<const XCString*>(m_payload)->data() : "";
    }
    // The payload for type 5, null otherwise. Readers check its kind before
    // casting it to its class.
    const XCValueComplex* getComplex() const {
        return m_type == TypeComplex ? static_cast<const XCValueComplex*>(m_payload) : nullptr;
    }
    XCValueComplex* getComplex() {
        return m_type == TypeComplex ? static_cast<XCValueComplex*>(m_payload) : nullptr;
    }

    // Same type and equal content: numbers as doubles (a NaN equals nothing),
    // texts unit by unit, payloads by the rules of their kind. Two empty
    // values are not equal.
    bool operator==(const XCValue& other) const;
    bool operator!=(const XCValue& other) const { return !(*this == other); }

private:
    // Releases the old payload and takes the new one with its type.
    void install(uint8_t type, void* payload);

    uint8_t m_type = TypeEmpty;
    void* m_payload = nullptr;
    double m_number = 0.0;
};
