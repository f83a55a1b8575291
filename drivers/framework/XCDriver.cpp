#include "drivers/framework/XCDriver.h"

#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

XCDriver::XCDriver() : m_status(STATUS_NOT_READ), m_commEnabled(true) {}

XCDriver::~XCDriver() {}

void XCDriver::setId(const wchar_t* id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_id.assign(id ? id : L"");
}

XCWString XCDriver::getId() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_id;
}

void XCDriver::setName(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_name.assign(name ? name : L"");
}

XCWString XCDriver::getName() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_name;
}

int XCDriver::getStatus() const { return m_status.load(); }

void XCDriver::setStatus(int status) {
    int previous = m_status.exchange(status);
    if (previous != status && status == STATUS_TIMEOUT) {
        XCWString name = getName();
        logMessage(LogErr, L"Driver '%ls' goes to TIMEOUT status (communication error possible)!", name.data());
    }
}

void XCDriver::setLastReadingTime(const XCDateTime& time) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lastReading = time;
}

XCDateTime XCDriver::getLastReadingTime() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lastReading;
}

bool XCDriver::isCommEnabled() const { return m_commEnabled.load(); }

void XCDriver::setCommEnabled(bool enabled) { m_commEnabled.store(enabled); }

int XCDriver::loadConfig(const XmlNode* element) {
    if (!element)
        return 0;
    XCWString text;
    element->getChildText(text, L"id", L"");
    setId(text.data());
    element->getChildText(text, L"name", L"");
    setName(text.data());
    setCommEnabled(element->getChildInt(L"commEnabled", 1) != 0);
    return 1;
}

int XCDriver::saveConfig(XmlNode* element) const {
    if (!element)
        return 0;
    element->setChildText(L"id", getId());
    element->setChildText(L"name", getName());
    element->setChildInt(L"commEnabled", isCommEnabled() ? 1 : 0);
    return 1;
}

bool XCDriver::matchesConfig(const XmlNode* element, bool compareType) const {
    if (!element)
        return false;
    XCWString text;
    element->getChildText(text, L"id", L"");
    if (!(text == getId()))
        return false;
    if (compareType) {
        element->getChildText(text, L"driver", L"");
        XCWString type;
        type.assign(getType());
        if (!(text == type))
            return false;
    }
    return true;
}

int XCDriver::start() { return 1; }
void XCDriver::stop() {}
void XCDriver::requestStop() {}
bool XCDriver::waitStopped(int) { return true; }
int XCDriver::pollStep(XCDriverConnection*) { return 0; }
int XCDriver::writePendingValues(XCDriverConnection*) { return 0; }
int XCDriver::prepareCycle(XCDriverConnection*) { return 0; }
bool XCDriver::needsPrepareCycle() const { return false; }
bool XCDriver::hasPendingWrites() const { return false; }
void XCDriver::onStoreTick(const XCDateTime&) {}

int XCDriver::deviceRequest(XCDriverConnection*, int, XCHttpTaskProgress*, XmlDocument*) { return 4097; }

int XCDriver::verifyIdentity(XCDriverConnection*) { return 0; }
