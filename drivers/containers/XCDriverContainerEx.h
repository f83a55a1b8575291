#pragma once

#include "drivers/containers/XCDriverContainer.h"

// A container that routes by ownership instead of translated handles: a
// handle is the device's when the device's table holds its code, otherwise
// the line's, and is passed on unchanged. Handles of a name are asked of
// the device first, then of the line. Only shells derive from it.
class XCDriverContainerEx : public XCDriverContainer {
public:
    explicit XCDriverContainerEx(XCDriverDevice* device);
    ~XCDriverContainerEx() override;

    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    void releaseVariableHandle(VariableHandle handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;

private:
    // The device when its table holds the code; otherwise the line (null
    // without one).
    XCDriver* ownerOf(VariableHandle handle) const;
};
