#include "datafiles/recordsets/XCEveLoggerData.h"

#include <algorithm>
#include <vector>

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"

namespace {

bool isLocalVariantSetup() {
    const DriverSettings* setup = DriverSettings::getInstance();
    return setup && setup->isLocalProduct();
}

} // namespace

XCEveLoggerData::XCEveLoggerData() : XCEveLoggerData(isLocalVariantSetup()) {}

XCEveLoggerData::XCEveLoggerData(bool localVariant)
    : m_local(localVariant), m_records(new EveLoggerDataRecordList(&m_info, localVariant)) {}

XCEveLoggerData::~XCEveLoggerData() {
    m_records.reset();
    m_info.clear();
}

void XCEveLoggerData::setInfo(const XCEveLoggerInfo& info) {
    m_info.assign(info);
    m_info.bindVariables();
}

bool XCEveLoggerData::setPeriod(const XCDateTime& begin, const XCDateTime& end) {
    m_requestedBegin = begin;
    m_requestedEnd = end;
    if (!begin.isValid() || !end.isValid() || end < begin)
        return false;
    bool result = true;
    if (!m_loadedBegin.isValid()) {
        m_loadedBegin = begin;
        m_loadedEnd = end;
        result = load(begin, end);
    } else {
        if (begin < m_loadedBegin) {
            result = load(begin, m_loadedBegin) && result;
            m_loadedBegin = begin;
        }
        if (end > m_loadedEnd) {
            result = load(m_loadedEnd, end) && result;
            m_loadedEnd = end;
        }
    }
    m_records->selectWindow(m_loadedBegin, m_loadedEnd);
    return result;
}

bool XCEveLoggerData::setPeriodWithin(const XCDateTime& begin, const XCDateTime& end, size_t& budget) {
    // A limit of 0 would bound nothing: a spent budget still admits one
    // cell, which the count below then refuses.
    setCellLimit(std::max<size_t>(budget, 1));
    setPeriod(begin, end);
    const size_t held = m_records->size() * static_cast<size_t>(std::max(1, m_info.variableCount()));
    if (m_truncated || held > budget) {
        m_truncated = true;
        return false;
    }
    budget -= held;
    return true;
}

bool XCEveLoggerData::load(const XCDateTime& from, const XCDateTime& to) {
    std::vector<XCDriver*> drivers;
    for (auto it = m_info.variablesBegin(); it != m_info.variablesEnd(); ++it) {
        XCDriverVariable* v = dynamic_cast<XCDriverVariable*>(it->get());
        XCDriver* driver = v ? v->getDriver() : nullptr;
        if (!driver)
            continue;
        const XCWString id = driver->getId();
        const bool listed = std::any_of(drivers.begin(), drivers.end(),
                                        [&](XCDriver* d) { return d == driver || d->getId() == id; });
        if (!listed)
            drivers.push_back(driver);
    }
    bool result = true;
    for (XCDriver* driver : drivers)
        if (!driver->queryEventHistory(*this, from, to))
            result = false;
    return result;
}

void XCEveLoggerData::clear() {
    m_records.reset(new EveLoggerDataRecordList(&m_info, m_local));
    m_truncated = false;
    m_loadedBegin = XCDateTime();
    m_loadedEnd = XCDateTime();
}

void XCEveLoggerData::requestedPeriod(XCDateTime& begin, XCDateTime& end) const {
    begin = m_requestedBegin;
    end = m_requestedEnd;
}

void XCEveLoggerData::loadedPeriod(XCDateTime& begin, XCDateTime& end) const {
    begin = m_loadedBegin;
    end = m_loadedEnd;
}

EveLoggerDataRecord* XCEveLoggerData::findOrInsertRecord(const XCDateTime& date) {
    if (m_cellLimit > 0) {
        const size_t columns = static_cast<size_t>(std::max(1, m_info.variableCount()));
        const size_t before = m_records->size();
        if ((before + 1) * columns > m_cellLimit) {
            // Full: a row of an instant already held still takes its event.
            EveLoggerDataRecord* row = m_records->findRecord(date);
            m_truncated = m_truncated || row == nullptr;
            return row;
        }
    }
    return m_records->findOrInsertRecord(date);
}
