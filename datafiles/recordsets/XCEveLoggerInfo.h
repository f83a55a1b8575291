#pragma once

#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/XCStringT.h"

class XCVariable;

// The columns of a device-event record set: an ordered list of owned
// variable references, as those of a logged record set without its flag and
// document. A variable's position is the index of its entry in every row.
class XCEveLoggerInfo {
public:
    typedef XCLoggerInfo::const_iterator const_iterator;

    XCEveLoggerInfo();
    XCEveLoggerInfo(const XCEveLoggerInfo& other);
    XCEveLoggerInfo& operator=(const XCEveLoggerInfo&) = delete;
    virtual ~XCEveLoggerInfo();

    // Appends an unbound device-variable reference; nothing for an empty
    // name. A name in square brackets is stored without them.
    void addVariable(const XCWString& name);
    // Position of the first variable whose reference equals the name
    // exactly; -1 when none.
    int indexOfVariable(const XCWString& name) const { return m_variables.indexOfVariable(name); }
    int variableCount() const { return m_variables.variableCount(); }
    XCVariable* variableAt(int column) const { return m_variables.variableAt(column); }
    const_iterator variablesBegin() const { return m_variables.variablesBegin(); }
    const_iterator variablesEnd() const { return m_variables.variablesEnd(); }

    // Copies the variables (unbound).
    void assign(const XCEveLoggerInfo& other);
    // Unbinds and deletes every variable.
    void clear() { m_variables.clear(); }
    // Binds every variable in order; one that cannot be bound is removed.
    void bindVariables() { m_variables.bindVariables(); }

private:
    XCLoggerInfo m_variables;
};
