#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/VariableModBusMetaData.h"
#include "views/framework/XCViewPagedRows.h"
#include "views/framework/XCXmlCreatorView.h"

// The device view of a Generic Modbus device without grouping: every Modbus
// variable meant for the SCADA screens, numeric and binary apart.
//
// TEXT: two tab sheets of value rows sorted by their texts, cut into titled
// pages (the list views' paged rows, XCViewPagedRows). ANALOG: one captioned bar per numeric variable, three
// to a row, and one box of the binary value rows.
class XCViewXmlCreatorGMODBUSLegacy : public XCXmlCreatorView {
public:
    // One variable of the view (the list views' entry).
    typedef XCViewVariableEntry Record;

    // The binary box of the ANALOG form holds up to this many rows in one
    // column.
    enum { kAnalogRowsPerColumn = 10 };

    XCViewXmlCreatorGMODBUSLegacy(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGMODBUSLegacy() override;

    // Always builds the document and returns 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // One Modbus variable of a device meant for the SCADA screens: its
    // record, whether it is numeric, and its metadata.
    struct ScreenVariable {
        Record record;
        bool numeric;
        Domain::GenericModbus::VariableModBusMetaData metadata;
    };
    // The Modbus variables of the device meant for the SCADA screens, in
    // code order (nothing for a null device); lackingScada tells whether one
    // was left out for lacking the SCADA flag.
    static void collectScreenVariables(XCDriver* device, std::vector<ScreenVariable>& out,
                                       bool& lackingScada);
    // The same, numeric and binary apart.
    void collectVariables(std::vector<Record>& numeric, std::vector<Record>& binary, bool& lackingScada);

protected:
    void buildTextView(XmlNode* root) override;
    XCDriverLayout* buildTextVariablesLayout();
    void buildAnalogView(XmlNode* root) override;
    // The message of a device without variables to show: 35519 when a
    // variable lacked the SCADA flag, else 34246.
    XCDriverControl* buildNoVariablesMessage(bool lackingScada) const;
};
