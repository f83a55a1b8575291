#pragma once

#include <mutex>

#include "model/values/XCVSValue.h"

// The common implementation of the two text classes: Unit is char (CHAR,
// UTF-8 text) or wchar_t (WCHAR, wide text). A text value holds the text of
// whatever it is given: numbers are formatted, date-times written as the
// compact text, text of the other width converted through UTF-8. It compares
// and adds as text. Defined and instantiated in XCVSValueText.cpp for the two
// classes only.
template <typename Unit, int32_t Code> class XCVSValueText : public XCVSValue {
public:
    XCVSVALUE_OPERATIONS(override)

    using XCVSValue::operator=;

protected:
    XCVSValueText() = default;
    explicit XCVSValueText(const XCStringT<Unit>& text) : m_text(text) {}

    // Stores the text with status 1.
    bool store(const XCStringT<Unit>& text);
    XCVSValue& append(const XCStringT<Unit>& text);

    // A copy of the text, taken under the lock.
    XCStringT<Unit> text() const;

private:
    mutable std::mutex m_lock;
    XCStringT<Unit> m_text;
};

extern template class XCVSValueText<char, XCVSValue::TypeCHAR>;
extern template class XCVSValueText<wchar_t, XCVSValue::TypeWCHAR>;
