#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The key of one access check: a resource kind and the resource's id (a
// GUID text, a device name, a virtual-driver name such as "R$SYS", or the
// fixed words "SYSTEM" and "EDITION").
class XCSecurityResource {
public:
    // The kinds of resources.
    enum Kind : int32_t {
        KindSystem = 1,
        KindDevice = 2,
        KindScreen = 3,
        KindForce = 4,
        KindEvent = 5,
        KindEventAcknowledge = 6,
        KindEventActived = 7,
        KindEventNotified = 8,
        KindEventLogger = 9,
        KindEventVariables = 10,
        KindEventActions = 11,
        KindReport = 12,
        KindDeviceForce = 13,
        KindDeviceConfig = 14,
        KindParkingCounter = 15,
        KindRemoteEventAcknowledge = 16,
        KindRemoteEventActived = 17,
        KindRemoteEventNotified = 18,
        KindRemoteEventLogger = 19,
        KindDiscriminator = 20,
        KindEdition = 21
    };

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
