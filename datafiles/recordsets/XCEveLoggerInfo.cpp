#include "datafiles/recordsets/XCEveLoggerInfo.h"

XCEveLoggerInfo::XCEveLoggerInfo() = default;

XCEveLoggerInfo::XCEveLoggerInfo(const XCEveLoggerInfo& other) {
    assign(other);
}

XCEveLoggerInfo::~XCEveLoggerInfo() = default;

void XCEveLoggerInfo::addVariable(const XCWString& name) {
    m_variables.addVariable(name);
}

void XCEveLoggerInfo::assign(const XCEveLoggerInfo& other) {
    if (&other != this)
        m_variables.assign(other.m_variables);
}
