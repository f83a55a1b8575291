/*
 * Resets, copies and compares the texts, integers and flag of one engine event, with clone relying
 * on assign to fill a new object.
 */
#include "model/values/XCValueComplexEngineEvent.h"

XCValueComplexEngineEvent::XCValueComplexEngineEvent() {
    // The integers and the flag have no initializers in the class and get their first values here.
    XCValueComplexEngineEvent::clear();
}

void XCValueComplexEngineEvent::clear() {
    XCValueComplex::clear();
    text = XCString();
    firstInteger = 0;
    secondInteger = 0;
    wideText = XCWString();
    guid.setNull();
    flag = 0;
}

int32_t XCValueComplexEngineEvent::getKind() const {
    return KindEngineEvent;
}

XCValueComplexEngineEvent* XCValueComplexEngineEvent::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexEngineEvent::isEqual(const XCValueComplex& other) const {
    const XCValueComplexEngineEvent* o = sameKind(*this, other);
    return o && text == o->text && firstInteger == o->firstInteger && secondInteger == o->secondInteger &&
           wideText == o->wideText && guid == o->guid && flag == o->flag;
}

void XCValueComplexEngineEvent::assign(const XCValueComplexEngineEvent& other) {
    // Going on with the same object would wipe the texts before they are read back.
    if (&other == this)
        return;
    clear();
    text = other.text;
    firstInteger = other.firstInteger;
    secondInteger = other.secondInteger;
    wideText = other.wideText;
    guid = other.guid;
    flag = other.flag;
}
