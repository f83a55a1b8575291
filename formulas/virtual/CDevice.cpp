/*
 * Stores a device's two texts with their short forms, worked out once at construction.
 */
#include "formulas/virtual/CDevice.h"

CDevice::CDevice(const XCWString& name, const XCWString& id)
    : m_name(name), m_id(id), m_shortName(afterLastDot(name)), m_shortId(afterLastDot(id)) {}

XCWString CDevice::afterLastDot(const XCWString& text) {
    int32_t dot = -1;
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.data()[i] == L'.')
            dot = i;
    if (dot < 0)
        return text;
    XCWString out;
    // In "SRV.Dev.7" dot ends as 7, so 9 - 7 - 1 = 1 character is taken.
    out.assignSubstring(text, dot + 1, text.length() - dot - 1);
    return out;
}
