/*
 * Implements a token as a record that owns its value: copying duplicates the held value through
 * one helper, while set and setValue take over a raw pointer, so copied tokens never share a value
 * object.
 */
#include "formulas/XCToken.h"

#include "model/values/XCVSValue.h"

namespace {

// Works in two steps: cloneEmpty makes the new object from the source, then assign fills it; a
// token without a value copies to null.
XCVSValue* copyOfTokenValue(const XCVSValue* source) {
    if (!source)
        return nullptr;
    XCVSValue* copy = XCVSValue::cloneEmpty(source);
    copy->assign(*source);
    return copy;
}

} // namespace

XCToken::XCToken() : m_code(CodeNone), m_position(0), m_kind(KindNone), m_invalid(false) {}

XCToken::XCToken(const XCToken& other)
    : m_text(other.m_text), m_value(copyOfTokenValue(other.m_value.get())), m_code(other.m_code),
      m_position(other.m_position), m_kind(other.m_kind), m_invalid(other.m_invalid) {}

XCToken& XCToken::operator=(const XCToken& other) {
    if (this == &other)
        return *this;
    m_text = other.m_text;
    // The copy is made before reset deletes the old value.
    m_value.reset(copyOfTokenValue(other.m_value.get()));
    m_code = other.m_code;
    m_position = other.m_position;
    m_kind = other.m_kind;
    m_invalid = other.m_invalid;
    return *this;
}

XCToken::~XCToken() = default;

void XCToken::reset() {
    m_text = XCWString(L"");
    m_value.reset();
    m_code = CodeNone;
    m_position = 0;
    m_kind = KindNone;
    m_invalid = false;
}

void XCToken::set(const XCWString& text, XCVSValue* value, int32_t position, int32_t code, int32_t kind,
                  bool invalid) {
    m_text = text;
    m_value.reset(value);
    m_position = position;
    m_code = code;
    m_kind = kind;
    m_invalid = invalid;
}

void XCToken::setValue(XCVSValue* value) {
    m_value.reset(value);
}

// Position and the invalid mark are ignored, so the same reference at two places of a formula
// compares equal.
bool XCToken::sameAs(const XCToken& other) const {
    if (!(m_text == other.m_text) || m_code != other.m_code || m_kind != other.m_kind)
        return false;
    if (!m_value || !other.m_value)
        return !m_value && !other.m_value;
    return m_value->equals(*other.m_value);
}
