#include "drivers/containers/XCDriverContainerEx.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverDevice.h"
#include "model/variables/XCVSVariable.h"

XCDriverContainerEx::XCDriverContainerEx(XCDriverDevice* inner) : XCDriverContainer(inner) {}

XCDriverContainerEx::~XCDriverContainerEx() {}

XCDriver* XCDriverContainerEx::ownerOf(VariableHandle handle) const {
    if (device->hasVariableHandle(handle))
        return device.get();
    return connection.get();
}

bool XCDriverContainerEx::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (device->getVariableHandle(name, handle))
        return true;
    return connection && connection->getVariableHandle(name, handle);
}

void XCDriverContainerEx::releaseVariableHandle(VariableHandle handle) {
    if (XCDriver* owner = ownerOf(handle))
        owner->releaseVariableHandle(handle);
}

int XCDriverContainerEx::getVariableStatusByHandle(VariableHandle handle) {
    XCDriver* owner = ownerOf(handle);
    return owner ? owner->getVariableStatusByHandle(handle) : 0;
}

bool XCDriverContainerEx::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    XCDriver* owner = ownerOf(handle);
    return owner ? owner->getVariableValueByHandle(handle, out) : false;
}

bool XCDriverContainerEx::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    XCDriver* owner = ownerOf(handle);
    return owner ? owner->getVariableInfoByHandle(handle, out) : false;
}

bool XCDriverContainerEx::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    XCDriver* owner = ownerOf(handle);
    return owner ? owner->getVariableDescription(handle, out) : false;
}

bool XCDriverContainerEx::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (variable == nullptr)
        return false;
    XCDriver* owner = ownerOf(makeHandle(variable->getCode()));
    return owner ? owner->getVariableValue(variable, out) : false;
}
