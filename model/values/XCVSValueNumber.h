#pragma once

#include "model/values/XCVSValue.h"

// The common implementation of the eight number classes: T is the stored
// type (int32_t, uint32_t, uint8_t, uint16_t, float or double) and Code the
// class's type code. Defined and instantiated in XCVSValueNumber.cpp for the
// eight classes only.
template <typename T, int32_t Code> class XCVSValueNumber : public XCVSValue {
public:
    XCVSVALUE_OPERATIONS(override)

    using XCVSValue::operator=;

protected:
    XCVSValueNumber() = default;
    explicit XCVSValueNumber(T v) : m_value(v) {}

    // Stores the value with status 1; the result of every setter that
    // accepts its argument.
    bool store(T v);
    XCVSValue& add(T v);

    // The value as one atomic word (relaxed: the status orders it).
    T load() const { return m_value.load(std::memory_order_relaxed); }
    void put(T v) { m_value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value{0};
};

extern template class XCVSValueNumber<int32_t, XCVSValue::TypeLONG>;
extern template class XCVSValueNumber<uint32_t, XCVSValue::TypeULONG>;
extern template class XCVSValueNumber<uint8_t, XCVSValue::TypeBYTE>;
extern template class XCVSValueNumber<uint16_t, XCVSValue::TypeWORD>;
extern template class XCVSValueNumber<int32_t, XCVSValue::TypeINT>;
extern template class XCVSValueNumber<uint32_t, XCVSValue::TypeUINT>;
extern template class XCVSValueNumber<float, XCVSValue::TypeFLOAT>;
extern template class XCVSValueNumber<double, XCVSValue::TypeDOUBLE>;
