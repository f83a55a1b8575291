#include "engine/XCSecurityResource.h"

#include <cwchar>

XCWString XCSecurityResource::getKey() const {
    wchar_t prefix[16];
    std::swprintf(prefix, sizeof prefix / sizeof prefix[0], L"%03d_", static_cast<int>(m_kind));
    return concat(XCWString(prefix), m_id);
}
