/*
 * Ties a written variable reference to a driver and a handle, and passes reads and forcing on
 * through that pair. Binding parses the text, finds the driver, fetches the handle and then checks
 * the scope and go-back parts; the two members are set only when all of this succeeds. A non-null
 * m_driver is the sole mark of a bound object, and while it is null the operations reach no
 * driver. Changing the text or destroying the object unbinds first.
 */
#include "drivers/framework/XCDriverVariable.h"

#include <cwchar>
#include <cwctype>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/xml/DiscriminatorIndex.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/VariableNames.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"

namespace {

// The text "S@Q:GOBACK@3:D.V" splits into scope S, qualifier Q, goBack GOBACK, count 3, device D
// and variable V. bind takes an empty part as one that was not written.
struct ReferenceParts {
    XCWString scope, qualifier, goBack, count, device, variable;
};

void parseReference(const XCWString& text, ReferenceParts& parts) {
    splitGoBackVariableName(text, parts.scope, parts.qualifier, parts.goBack, parts.count, parts.device,
                            parts.variable);
}

bool isDigits(const XCWString& text) {
    // Without this test the loop would accept an empty count, and a go-back marker with no number
    // would pass.
    if (text.isEmpty())
        return false;
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.data()[i] < L'0' || text.data()[i] > L'9')
            return false;
    return true;
}

// The scope's discriminator defines the qualifier; false without the
// application's configuration folder.
bool scopeDefines(const XCWString& scope, const XCWString& qualifier) {
    const DriverSettings* setup = DriverSettings::getInstance();
    return setup && discriminatorHasName(setup->getCfgPath(), scope, qualifier);
}

} // namespace

XCDriverVariable::XCDriverVariable() : m_driver(nullptr), m_handle(0) {}

// The binding is not copied: two objects holding one handle would both release it and the driver.
// The copy has to call bind itself.
XCDriverVariable::XCDriverVariable(const XCDriverVariable& other)
    : XCVariable(other), m_driver(nullptr), m_handle(0) {}

XCDriverVariable::~XCDriverVariable() {
    unbind();
}

void XCDriverVariable::setReference(const XCWString& text) {
    // Unbinding first prevents new text from standing beside the handle of the old variable. The
    // object stays unbound until bind is called again.
    unbind();
    assignReference(text);
}

bool XCDriverVariable::isGoBackMarker(const XCWString& word, const XCWString& count) {
    return word.equals(L"GOBACK") && isDigits(count);
}

bool XCDriverVariable::bind() {
    unbind();
    ReferenceParts parts;
    parseReference(getReference(), parts);
    if (parts.device.isEmpty())
        return false;
    XCDriver* driver = findDriver(parts.device);
    // A bound variable keeps its driver beyond this look-up.
    keepDriver(driver);
    // Remains the bare variable part when a driver bears the device name itself. Only the module
    // route replaces it: device "M2" and variable "Temp" become "M2.Temp".
    XCWString variable = parts.variable;
    if (!driver) {
        // A module of a line of modules named without its line: the line
        // answers for "<module>.<variable>".
        driver = findModuleHost(parts.device);
        if (!driver)
            return false;
        joinDotted(parts.device, parts.variable, variable);
    }
    uint64_t handle = 0;
    bool usable = driver->getVariableHandle(variable.data(), handle);
    if (usable && (!parts.scope.isEmpty() || !parts.qualifier.isEmpty()))
        usable = scopeDefines(parts.scope, parts.qualifier);
    // Either part alone triggers the check, so "GOBACK" without a count, or a count after another
    // word, fails the binding instead of being ignored.
    if (usable && (!parts.goBack.isEmpty() || !parts.count.isEmpty()))
        usable = isGoBackMarker(parts.goBack, parts.count);
    // m_driver is still null at this point, so a later unbind would do nothing; the driver has to
    // be given back here.
    if (!usable) {
        releaseKeptDriver(driver);
        return false;
    }
    m_driver = driver;
    m_handle = handle;
    return true;
}

void XCDriverVariable::unbind() {
    if (!m_driver)
        return;
    XCDriver* driver = m_driver;
    // Cleared before the releases, so a repeated unbind, such as the destructor's, returns at
    // once. The handle goes back before the driver, because releasing it is a call on that driver.
    m_driver = nullptr;
    driver->releaseVariableHandle(m_handle);
    releaseKeptDriver(driver);
}

bool XCDriverVariable::getInfo(VariableInfo& info) {
    return m_driver ? m_driver->getVariableInfoByHandle(m_handle, info) : false;
}

int XCDriverVariable::getStatus() {
    return m_driver ? m_driver->getVariableStatusByHandle(m_handle) : 0;
}

bool XCDriverVariable::getValue(XCValue& value) {
    if (m_driver && m_driver->getVariableValueByHandle(m_handle, value))
        return true;
    // Wipes whatever the caller's value held before, or a failed read left in it.
    value.clear();
    return false;
}

bool XCDriverVariable::force(const XCValue& value) {
    return m_driver ? m_driver->forceVariableByHandle(m_handle, value) : false;
}

bool XCDriverVariable::getDescription(VariableInfo& info) {
    return m_driver ? m_driver->getVariableDescription(m_handle, info) : false;
}

int XCDriverVariable::getHistoryFlags() {
    return m_driver ? m_driver->getVariableHistoryFlags(m_handle) : 0;
}

void XCDriverVariable::getValueText(XCWString& out) {
    out.assign(L"");
    VariableInfo info;
    // The information comes first because its decimals shape the number; an unbound reference
    // fails here and ends as "#".
    if (getInfo(info)) {
        XCValue value;
        getValue(value);
        formatNumber(out, value.getDouble(), info.decimals, true);
    } else {
        out.assign(L"#");
    }
    out.compact();
}
