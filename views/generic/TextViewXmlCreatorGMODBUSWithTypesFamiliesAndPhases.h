#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/ApplicationGenericModbusLayout.h"
#include "views/generic/GenericModbusTextViewInterfaces.h"
#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"

class XmlNode;

namespace XCUsrGMODBUS {

// The grouped text view ("varsViewer", type "TEXT") of a Generic Modbus
// device whose Modbus variables carry metadata: under the status row, one tab
// control with the type tabs, the family-group tabs, the tab of numeric
// variables without metadata and the digital tabs. The tab, box and row
// creators are wired for each build and call back through the three creator
// interfaces.
class TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases : public XCViewXmlCreatorGMODBUSLegacy,
                                                            public ITextViewXmlCreator,
                                                            public ITextViewXmlNumericVariablesCreator,
                                                            public ITextViewXmlDigitalVariablesCreator {
public:
    // None of the services is owned; they outlive the creator.
    TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases(
        XCDriver* driver, const XCDriverLayoutMetrics* metrics,
        Application::GenericModbus::ApplicationGenericModbus& application,
        Application::GenericModbus::IMetadataValidator& validator,
        Application::GenericModbus::ApplicationGenericModbusLayout& layout);
    ~TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases() override;

    // 0, leaving the document alone, when the analog form is asked for;
    // else the document (the status frame alone while the device has not
    // been read) and 1.
    int createXml(XmlDocument& document, const XCWString& type) override;
    void buildTypesFamiliesView(XmlNode* root);

    const XCDriverLayoutMetrics* getLayoutMetrics() override;
    int applyLimits(std::vector<XCDriverControl*>& widgets, const XCWString& variableName) override;
    XCDriverLayout* buildWeightedColumn(std::vector<XCDriverControl*>& items, const std::vector<int>& weights,
                                        int gapSize) override;
    XCDriverControl* buildLayoutsBox(const wchar_t* caption, std::vector<XCDriverLayout*>& layouts,
                                     bool hasLeadingShare, int leadingShare, bool enabled) override;
    XCDriverLayout* buildNumericVariables(VariableRecordList& records) override;
    XCDriverLayout* buildDigitalVariables(VariableRecordList& records) override;

private:
    Application::GenericModbus::ApplicationGenericModbus& application;
    Application::GenericModbus::IMetadataValidator& validator;
    Application::GenericModbus::ApplicationGenericModbusLayout& layout;
};

// Whether the text form is asked for: type "ANALOG" no, "TEXT" yes, else
// yes unless the view set-up's "representation" is "Analog".
bool isTextViewRequested(const XmlNode* viewSetup, const XCWString& type);
// The same with the view set-up of the device id, as the installed source
// gives it.
bool isTextViewRequested(const XCWString& driverId, const XCWString& type);
// Whether a Modbus variable of the driver (SCADA flag or not) has metadata
// the validator accepts.
bool hasValidatedGenericModbusMetadata(Application::GenericModbus::IMetadataValidator& validator,
                                       XCDriver* driver);

} // namespace XCUsrGMODBUS
