#pragma once

#include <memory>

#include "drivers/framework/XCDriverVariable.h"
#include "events/XCEventAction.h"

class XCEvaluator;

// Forces a value into a forceable variable of this server ("force" with
// "variable", written "[device.variable]", and "value", a formula). A text
// variable whose value does not compile receives the value text itself.
// Never described to clients.
class XCEventActionForceVariable : public XCEventAction {
public:
    explicit XCEventActionForceVariable(XCEventDriver* owner);
    ~XCEventActionForceVariable() override;

    // Evaluates the value and forces it through the variable's driver; 1.
    int execute(int trigger) override;
    // Refuses a reference with a scope or qualifier, a variable that does
    // not exist or is not forceable (bit 3), and a value that does not
    // compile for a numeric variable.
    bool loadConfig(const XmlNode* node) override;
    bool writeXml(XCString& out) override { return false; }

    bool isTextKind() const { return m_textKind; }

private:
    XCDriverVariable m_variable;
    XCWString m_valueText;
    std::unique_ptr<XCEvaluator> m_value;
    bool m_textKind = false;
};
