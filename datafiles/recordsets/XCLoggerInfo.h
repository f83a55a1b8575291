#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCVariable;
struct VariableInfo;
class XmlDocument;
class XmlNode;

// The columns of a logged record set: an ordered list of variable
// references, owned. A variable's position in the list is the index of its
// cell in every row of the set.
class XCLoggerInfo {
public:
    typedef std::vector<std::unique_ptr<XCVariable>>::const_iterator const_iterator;

    XCLoggerInfo();
    XCLoggerInfo(const XCLoggerInfo& other);
    XCLoggerInfo& operator=(const XCLoggerInfo&) = delete;
    virtual ~XCLoggerInfo();

    // Appends an unbound device-variable reference; nothing for an empty
    // name. A name in square brackets is stored without them.
    void addVariable(const XCWString& name);
    // Appends a column that no driver answers for (an XCVirtualVariable),
    // described by the record; nothing for an empty name. One pair of
    // enclosing square brackets is stripped.
    void addVirtualVariable(const XCWString& name, const VariableInfo& info);
    // Position of the first variable whose reference equals the name
    // exactly; -1 when none.
    int indexOfVariable(const XCWString& name) const;
    int variableCount() const { return static_cast<int>(m_variables.size()); }
    XCVariable* variableAt(int column) const;
    const_iterator variablesBegin() const { return m_variables.begin(); }
    const_iterator variablesEnd() const { return m_variables.end(); }
    const_iterator begin() const { return m_variables.begin(); }
    const_iterator end() const { return m_variables.end(); }

    // Formulas over the set count a variable without a logged value as 0.
    void setZeroWhenMissing(bool flag) { m_zeroWhenMissing = flag; }
    bool zeroWhenMissing() const { return m_zeroWhenMissing; }

    // Keeps a copy of the node (its name and content); none drops it.
    void setDocument(const XmlNode* node);
    const XmlNode* document() const;

    // Copies the flag, the variables (driver references unbound, virtual
    // columns with their descriptions) and the document.
    void assign(const XCLoggerInfo& other);
    // Unbinds and deletes every variable and the document.
    void clear();
    // Binds every variable in order; one that cannot be bound is removed,
    // so later columns move up.
    void bindVariables();

private:
    std::vector<std::unique_ptr<XCVariable>> m_variables;
    bool m_zeroWhenMissing;
    std::unique_ptr<XmlDocument> m_document;
};
