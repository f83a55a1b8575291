/*
 * Turns a configured reference and value into a forced variable. loadConfig binds the variable,
 * notes whether it is of the text family and compiles the value; execute evaluates that formula on
 * each trigger and hands the result to the variable's driver. For text variables the raw value
 * text stands in whenever no evaluated result is available.
 */
#include "events/XCEventActionForceVariable.h"

#include <sched.h>

#include "drivers/framework/XCDriver.h"
#include "formulas/XCEvaluator.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

XCEventActionForceVariable::XCEventActionForceVariable(XCEventDriver* owner) : XCEventAction(owner) {}

XCEventActionForceVariable::~XCEventActionForceVariable() = default;

bool XCEventActionForceVariable::loadConfig(const XmlNode* node) {
    m_value.reset();
    if (!isElement(node, L"force"))
        return false;
    XCEventAction::loadConfig(node);
    XCWString written, reference;
    node->getChildText(written, L"variable", L"");
    // Takes off the first and last character without looking at them: "[a.b]" has length 5 and
    // gives "a.b".
    if (written.length() > 1)
        reference.assignSubstring(written, 1, written.length() - 2);
    XCWString scope, qualifier, device, variable;
    splitQualifiedVariableName(reference, scope, qualifier, device, variable, false);
    if (!scope.isEmpty() || !qualifier.isEmpty())
        return false;
    m_variable.setReference(reference);
    if (!m_variable.bind())
        return false;
    VariableInfo info;
    info.editType = 1;
    if (!m_variable.getDescription(info) || !info.flags.test(3))
        return false;
    m_textKind = (info.type & XCVSValue::FamilyMask) == XCVSValue::FamilyText;
    node->getChildText(m_valueText, L"value", L"");
    m_value.reset(new XCEvaluator());
    m_value->setExpression(m_valueText);
    m_value->setPropertyMask(2, -1);
    // A null m_value is valid for a text variable: execute then forces m_valueText.
    if (m_value->compile() == -1) {
        m_value.reset();
        return m_textKind;
    }
    return true;
}

int XCEventActionForceVariable::execute(int trigger) {
    if (!m_variable.isBound())
        return 1;
    XCValue value;
    bool haveValue = false;
    if (m_value) {
        m_value->setPropertyMask(2, -1);
        XCVSValue* result = nullptr;
        int kind = 0;
        const int code = m_value->getPolaca().evaluate(result, kind);
        // Takes ownership before the result is tested, so it is freed on each path.
        std::unique_ptr<XCVSValue> owned(result);
        if (code == 0 && result != nullptr) {
            result->toValue(value);
            haveValue = true;
            // A true or false result is forced as exactly 1.0 or 0.0.
            if (kind == 1 && value.getType() == XCValue::TypeDouble)
                value.setDouble(value.getDouble() != 0.0 ? 1.0 : 0.0);
        }
    }
    if (!haveValue) {
        if (!m_textKind) {
            sched_yield();
            return 1;
        }
        value.setWString(m_valueText.data());
    }
    m_variable.getDriver()->forceVariableByHandle(m_variable.getHandle(), value);
    sched_yield();
    return 1;
}
