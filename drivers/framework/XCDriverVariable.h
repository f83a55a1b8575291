#pragma once

#include <cstdint>

#include "model/variables/XCVariable.h"

class XCDriver;

// A reference to a variable of a driver of this engine, written as
//   [scope ["@" qualifier] ":"] ["GOBACK" "@" count ":"] device "." variable
// The device part is a driver's name or id. A scope limits the variable to
// the slots of a discriminator: the discriminator the scope names must
// define the qualifier. Binding finds the driver in the registry and the
// variable's handle; every read and force then goes through the driver's
// handle operations. Each successful bind is matched by exactly one release
// of the driver, at unbind or destruction.
//
// A reference belongs to the thread that made it.
class XCDriverVariable : public XCVariable {
public:
    XCDriverVariable();
    // The other's text and flags, unbound.
    XCDriverVariable(const XCDriverVariable& other);
    ~XCDriverVariable() override;

    // Unbinds, then takes the text and sets the flags from it.
    void setReference(const XCWString& text);

    // False, holding nothing, when the device part is empty, names no
    // driver, the variable is missing or disabled, the discriminator does
    // not define the qualifier, or the go-back marker is malformed.
    bool bind() override;
    void unbind() override;
    bool isBound() const override { return m_driver != nullptr; }
    bool getInfo(VariableInfo& info) override;
    int getStatus() override;
    // False and an empty value while unbound or when the driver has none.
    bool getValue(XCValue& value) override;
    bool force(const XCValue& value) override;

    // The information with range and enumeration.
    bool getDescription(VariableInfo& info);
    int getHistoryFlags();
    // The value with the variable's decimals and thousands grouping; "#"
    // when the information cannot be read.
    void getValueText(XCWString& out);

    XCDriver* getDriver() const { return m_driver; }
    uint64_t getHandle() const { return m_handle; }

    // "GOBACK" with a non-empty run of decimal digits.
    static bool isGoBackMarker(const XCWString& word, const XCWString& count);

private:
    XCDriver* m_driver;
    uint64_t m_handle;
};
