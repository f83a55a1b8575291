/*
 * Keeps a driver's id and name together with their tails. Every change goes through setName or
 * setId, which recompute the tail, so text and tail cannot drift apart; a null text counts as
 * empty.
 */
#include "drivers/framework/CDevice.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"

CDevice::CDevice() {}

CDevice::~CDevice() {}

XCWString CDevice::tailOf(const XCWString& text) {
    const wchar_t* tail = text.data();
    // "A.B.C" gives "C", and "A." gives an empty tail.
    for (const wchar_t* p = tail; *p != L'\0'; ++p)
        if (*p == L'.')
            tail = p + 1;
    return XCWString(tail);
}

void CDevice::setName(const wchar_t* text) {
    name = XCWString(text != nullptr ? text : L"");
    nameTail = tailOf(name);
}

void CDevice::setId(const wchar_t* text) {
    id = XCWString(text != nullptr ? text : L"");
    idTail = tailOf(id);
}

void CDevice::clear() {
    setName(L"");
    setId(L"");
}

void CDevice::refresh() {
    XCDriver* driver = id.isEmpty() ? nullptr : findDriver(id);
    if (driver == nullptr && !name.isEmpty())
        driver = findDriver(name);
    if (driver == nullptr)
        return;
    // releaseDriver runs the driver's onRelease under the registry mutex.
    const XCWString driverId = driver->getId();
    // Both texts are copied before the release, because the driver may not be used after it.
    const XCWString driverName = driver->getName();
    releaseDriver(driver);
    setId(driverId.data());
    setName(driverName.data());
}
