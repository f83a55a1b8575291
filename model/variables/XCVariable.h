#pragma once

#include "foundation/text/XCStringT.h"

class XCValue;
struct VariableInfo;

// The base of every reference to a variable by text: the reference text
// and two facts read from it, whether it names a scope (the part before a
// colon: an engine, or a discriminator with its qualifier) and whether it
// asks for a value one or more periods back ("GOBACK@n:" with n > 0).
//
// The text grammar, read from the right:
//   [scope ["@" qualifier] ":"] ["GOBACK" "@" count ":"] device "." variable
// The subclass that binds the reference to a driver sets the text and the
// flags (XCDriverVariable::setReference).
class XCVariable {
public:
    XCVariable();
    // Copies the text and both flags.
    XCVariable(const XCVariable& other);
    virtual ~XCVariable();
    XCVariable& operator=(const XCVariable&) = delete;

    virtual bool bind() = 0;
    virtual void unbind() = 0;
    virtual bool isBound() const = 0;
    virtual bool getInfo(VariableInfo& info) = 0;
    // The status of the current value; 0 for none.
    virtual int getStatus() = 0;
    virtual bool getValue(XCValue& value) = 0;
    // Queues the value for writing to the device.
    virtual bool force(const XCValue& value) = 0;

    const XCWString& getReference() const { return m_reference; }
    // The reference names a scope.
    bool isRemoteReference() const { return m_remote; }
    // The reference asks for a value one or more periods back.
    bool isGoBack() const { return m_goBack; }

protected:
    // Takes the text and sets both flags from it, each call afresh, so an
    // object reused for several references keeps no flag of an earlier one:
    // remote when the text names a scope (engine), goBack when its go-back
    // part is exactly "GOBACK" with a count whose decimal value (leading
    // digits) is above 0.
    void assignReference(const XCWString& text);

private:
    XCWString m_reference;
    bool m_remote;
    bool m_goBack;
};
