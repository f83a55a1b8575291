#include "model/values/XCValueComplexEngineEvent.h"

#include <cstring>

XCValueComplexEngineEvent::XCValueComplexEngineEvent() { XCValueComplexEngineEvent::clear(); }

void XCValueComplexEngineEvent::clear() {
    XCValueComplex::clear();
    text = XCString();
    firstInteger = 0;
    secondInteger = 0;
    wideText = XCWString();
    std::memset(guid, 0, sizeof guid);
    flag = 0;
}

int32_t XCValueComplexEngineEvent::getKind() const { return KindEngineEvent; }

XCValueComplexEngineEvent* XCValueComplexEngineEvent::clone() const { return cloneOf(*this); }

bool XCValueComplexEngineEvent::isEqual(const XCValueComplex& other) const {
    const XCValueComplexEngineEvent* o = sameKind(*this, other);
    return o && text == o->text && firstInteger == o->firstInteger &&
           secondInteger == o->secondInteger && wideText == o->wideText &&
           std::memcmp(guid, o->guid, sizeof guid) == 0 && flag == o->flag;
}

void XCValueComplexEngineEvent::assign(const XCValueComplexEngineEvent& other) {
    if (&other == this)
        return;
    clear();
    text = other.text;
    firstInteger = other.firstInteger;
    secondInteger = other.secondInteger;
    wideText = other.wideText;
    std::memcpy(guid, other.guid, sizeof guid);
    flag = other.flag;
}
