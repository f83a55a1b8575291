/*
 * Binds a variable and copies its unit, powers of ten and description, while the XML it writes
 * holds only the identifier, whatever the parameters and records contain.
 */
#include "graphs/XCXmlGraphSubsetSQUARE.h"

#include "drivers/framework/XCDriverVariable.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"

XCXmlGraphSubsetSQUARE::XCXmlGraphSubsetSQUARE(const XCWString& variableName)
    : XCXmlGraphSubset(variableName) {
    const int32_t dot = variableName.find(L".");
    if (dot >= 0)
        m_variableCode.assignTail(variableName, dot + 1);
}

bool XCXmlGraphSubsetSQUARE::setVariable(const XCWString& variableName) {
    m_description.clear();
    XCDriverVariable variable;
    variable.setReference(variableName);
    if (!variable.bind())
        return false;
    VariableInfo info;
    // A variable that binds but yields no information is still accepted: the description list
    // stays empty, and unit, powers and decimals keep their earlier values, 0 in a new series.
    if (variable.getInfo(info)) {
        m_unit = info.unit;
        m_storedPower = info.unitsFactor;
        m_displayPower = info.displayUnitsFactor;
        m_displayDecimals = info.displayDecimals;
        m_description.push_back(XCString(info.description != nullptr ? info.description : ""));
    }
    return true;
}

int XCXmlGraphSubsetSQUARE::writeXml(XCHttpResponse& out, const GraphParameters&, const XCLoggerInfo&,
                                     LoggerDataRecordList&) {
    out.writeText("<subset>");
    writeId(out);
    out.writeText("</subset>");
    return 1;
}
