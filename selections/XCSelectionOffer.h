#pragma once

#include <cstdint>

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/XCStringT.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSFlagSet.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;

// The one test by which a selection decides whether a variable is offered:
// the reference binds (the device has the variable and it is enabled) and
// the variable's property flags meet the request's selection types. The
// maximum/minimum selections only ask whether a reference binds.
//
// References are built as dynamic strings: a long device name never cuts a
// reference, so a cut reference can never bind to another variable.
//
// One object serves one creator on one thread; the variable reference and
// the information record are reused for every test.
class XCSelectionOffer {
public:
    XCSelectionOffer(XCDriver* driver, const SelectionTypeSet& request);
    // References under a name of their own (a module's variables are named
    // through the gateway of its line: "<gateway>.<module>.<variable>").
    // Without a driver, offersCode finds nothing.
    XCSelectionOffer(const XCWString& deviceName, const SelectionTypeSet& request);

    void setRequest(const SelectionTypeSet& request) { m_request = request; }
    const SelectionTypeSet& request() const { return m_request; }
    XCDriver* driver() const { return m_driver; }
    const XCWString& deviceName() const { return m_deviceName; }
    // The device part of the references from now on (the driver's name
    // unless set): a module on a line of modules is named "line.module".
    void setDeviceName(const XCWString& name) { m_deviceName = name; }

    // device name "." mnemonic (and the suffix when not null).
    XCWString referenceOf(const XCWString& mnemonic, const wchar_t* suffix = nullptr) const;

    // The reference binds.
    bool binds(const XCWString& reference);
    // The reference binds and its property flags meet the request.
    bool offers(const XCWString& reference);
    // The one test with its three outcomes: the variable does not exist,
    // exists without meeting the request, or is selectable.
    enum Outcome { Missing = 0, NotSelectable = 1, Selectable = 2 };
    Outcome test(const XCWString& reference);
    // The variable of the packed code is enabled, its information is found
    // and its flags meet the request; reference = device name "." the
    // variable's name.
    bool offersCode(uint32_t code, XCWString& reference);

    // The information of the last test that found one.
    const VariableInfo& info() const { return m_info; }

    // Property flags meet a selection-type set when they share a bit.
    static bool flagsMeet(const XCVSFlagSet& flags, const SelectionTypeSet& request);
    // A driver's own set of selection types as a selection-type set.
    static SelectionTypeSet typesOf(const XCVSFlagSet& flags);

private:
    XCDriver* m_driver;
    XCWString m_deviceName;
    SelectionTypeSet m_request;
    XCDriverVariable m_variable;
    VariableInfo m_info;
};
