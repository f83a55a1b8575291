#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "http/server/XCSecurityResourceKinds.h"

// The key of one access check: a resource kind and the resource's id (a
// GUID text, a device name, a virtual-driver name such as "R$SYS", or the
// fixed words "SYSTEM" and "EDITION"). The kinds are
// XCSecurityResourceKinds, shared with the HTTP services.
class XCSecurityResource : public XCSecurityResourceKinds {
public:
    XCSecurityResource() : m_kind(0) {}
    XCSecurityResource(int32_t kind, const XCWString& id) : m_kind(kind), m_id(id) {}
    XCSecurityResource(int32_t kind, const wchar_t* id) : m_kind(kind), m_id(id ? id : L"") {}

    int32_t getKind() const { return m_kind; }
    const XCWString& getId() const { return m_id; }

    // The profile key: the kind with at least three digits, "_", the id.
    XCWString getKey() const;

private:
    int32_t m_kind;
    XCWString m_id;
};
