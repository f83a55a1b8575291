/*
 * The type code and payload pointer change only in install, which puts the new pair in place and
 * then deletes the old payload according to its old type. Setters for texts and complex payloads
 * finish building the new object first, so a source inside the old payload is still readable while
 * it is copied. Assignment picks the setter by the source's type, and comparison branches on the
 * same codes.
 */
#include "model/values/XCValue.h"

#include <cstring>
#include <cwchar>

#include "model/values/XCValueComplex.h"

XCValue::XCValue(const XCValue& other) {
    *this = other;
}

XCValue::~XCValue() {
    clear();
}

void XCValue::clear() {
    install(TypeEmpty, nullptr);
}

// The payload must be null or a heap object of the class that goes with the type, since the void
// pointer carries no class of its own.
void XCValue::install(uint8_t type, void* payload) {
    void* old = m_payload;
    const uint8_t oldType = m_type;
    m_type = type;
    m_payload = payload;
    if (!old)
        return;
    // The casts make the right destructor run; complex payloads reach their subclass through the
    // virtual destructor.
    switch (oldType) {
    case TypeWString:
        delete static_cast<XCWString*>(old);
        break;
    case TypeComplex:
        delete static_cast<XCValueComplex*>(old);
        break;
    case TypeString:
        delete static_cast<XCString*>(old);
        break;
    default:
        break;
    }
}

void XCValue::setDouble(double value) {
    install(TypeDouble, nullptr);
    m_number = value;
}

void XCValue::setWString(const wchar_t* text) {
    install(TypeWString, new XCWString(text));
}

void XCValue::setEmptyWString() {
    install(TypeWString, new XCWString());
}

void XCValue::setString(const char* text) {
    install(TypeString, new XCString(text));
}

void XCValue::setComplex(const XCValueComplex& payload) {
    const int32_t kind = payload.getKind();
    XCValueComplex* copy = nullptr;
    // Kinds 1 and 19 pass; 0 or 20 would leave copy null and empty the value.
    if (kind >= XCValueComplex::KindFirst && kind <= XCValueComplex::KindLast) {
        copy = payload.clone();
        // A class that reports a kind it does not copy as is not kept.
        if (copy && copy->getKind() != kind) {
            // For example, a subclass that reports 4 but inherits the base clone yields a copy
            // reporting 1.
            delete copy;
            copy = nullptr;
        }
    }
    if (copy)
        install(TypeComplex, copy);
    else
        clear();
}

XCValue& XCValue::operator=(const XCValue& other) {
    switch (other.m_type) {
    case TypeDouble:
        setDouble(other.m_number);
        break;
    case TypeWString:
        setWString(other.getWString());
        break;
    case TypeComplex:
        setComplex(*other.getComplex());
        break;
    case TypeString:
        setString(other.getString());
        break;
    default:
        // An empty source releases the payload but leaves m_number as it was.
        install(other.m_type, nullptr);
        break;
    }
    return *this;
}

bool XCValue::operator==(const XCValue& other) const {
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case TypeDouble:
        return m_number == other.m_number;
    case TypeWString:
        return std::wcscmp(getWString(), other.getWString()) == 0;
    case TypeString:
        return std::strcmp(getString(), other.getString()) == 0;
    case TypeComplex:
        return getComplex()->isEqual(*other.getComplex());
    default:
        return false;
    }
}
