/*
 * Decides whether a variable can be selected, either by its reference text or by its packed code.
 * Both ways end in flagsMeet, which compares the variable's property flags with the current
 * request, and both leave the information they read in m_info.
 */
#include "selections/XCSelectionOffer.h"

#include "drivers/framework/XCDriver.h"

// Reads the name at once, so the driver must not be null here; the other constructor serves the
// case without one.
XCSelectionOffer::XCSelectionOffer(XCDriver* driver, const SelectionTypeSet& request)
    : m_driver(driver), m_deviceName(driver->getName()), m_request(request) {}

XCSelectionOffer::XCSelectionOffer(const XCWString& deviceName, const SelectionTypeSet& request)
    : m_driver(nullptr), m_deviceName(deviceName), m_request(request) {}

XCWString XCSelectionOffer::referenceOf(const XCWString& mnemonic, const wchar_t* suffix) const {
    XCWString reference(m_deviceName);
    reference += L".";
    reference += mnemonic;
    if (suffix != nullptr)
        reference += suffix;
    return reference;
}

bool XCSelectionOffer::binds(const XCWString& reference) {
    m_variable.setReference(reference);
    return m_variable.bind();
}

bool XCSelectionOffer::offers(const XCWString& reference) {
    return test(reference) == Selectable;
}

XCSelectionOffer::Outcome XCSelectionOffer::test(const XCWString& reference) {
    if (!binds(reference))
        return Missing;
    // Reset only after the reference has bound: a reference that does not bind leaves info() as
    // the previous test left it.
    m_info = VariableInfo();
    if (!m_variable.getInfo(m_info))
        return Missing;
    return flagsMeet(m_info.flags, m_request) ? Selectable : NotSelectable;
}

bool XCSelectionOffer::offersCode(uint32_t code, XCWString& reference) {
    const XCDriver::VariableHandle handle = XCDriver::makeHandle(code);
    // The null test must stand first, as the calls after it use the driver.
    if (m_driver == nullptr || !m_driver->isVariableEnabledByHandle(handle))
        return false;
    m_info = VariableInfo();
    if (!m_driver->getVariableInfoByHandle(handle, m_info) || m_info.name == nullptr)
        return false;
    if (!flagsMeet(m_info.flags, m_request))
        return false;
    // The caller's string is written only on success; each refusal above leaves it untouched.
    reference = m_deviceName;
    reference += L".";
    reference += m_info.name;
    return true;
}

SelectionTypeSet XCSelectionOffer::typesOf(const XCVSFlagSet& flags) {
    // The 64 flag bits are split into a low and a high word: bit 3 stays bit 3 of the first, bit
    // 35 becomes bit 3 of the second.
    const unsigned long long bits = flags.to_ullong();
    return SelectionTypeSet(static_cast<uint32_t>(bits & 0xffffffffull), static_cast<uint32_t>(bits >> 32));
}

bool XCSelectionOffer::flagsMeet(const XCVSFlagSet& flags, const SelectionTypeSet& request) {
    return typesOf(flags).meets(request);
}
