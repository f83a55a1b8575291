#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/VariableModBusMetaData.h"
#include "views/framework/XCXmlCreatorView.h"

// The device view of a Generic Modbus device without grouping: every Modbus
// variable meant for the SCADA screens, numeric and binary apart.
//
// TEXT: two tab sheets of value rows sorted by their texts, cut into titled
// pages of at most 30 rows (up to 15 rows one centred column, more in two
// columns). ANALOG: one captioned bar per numeric variable, three to a row,
// and one box of the binary value rows.
class XCViewXmlCreatorGMODBUSLegacy : public XCXmlCreatorView {
public:
    // One variable of the view: its information, with its name and
    // description copied (the information's own pointers lead into the
    // driver's table and are not used after collection), its resolved
    // display text and its id "device.variable".
    struct Record {
        VariableInfo info;
        XCWString name;
        XCString description;
        XCWString text;
        XCWString id;
    };

    // A page of at most this many rows.
    enum { kRowsPerPage = 30, kRowsPerColumn = 15, kAnalogRowsPerColumn = 10 };

    XCViewXmlCreatorGMODBUSLegacy(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGMODBUSLegacy() override;

    // Always builds the document and returns 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // Sorts the records by text (stable), builds one value row each and lays
    // them out in pages: the single page, or a tab of pages titled
    // "first - last". Null for no record.
    XCDriverLayout* buildVariablesPages(std::vector<Record>& records, bool numeric);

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
    XCDriverLayout* buildValueRow(const Record& record, bool numeric);
    // One value row per record, in list order.
    std::vector<XCDriverLayout*> buildValueRows(const std::vector<Record>& records, bool numeric);
    // The page layouts and their titles, for rows built from records.
    void buildPageLayouts(const std::vector<Record>& records, std::vector<XCDriverLayout*>& rows,
                          std::vector<XCDriverLayout*>& pages, std::vector<XCWString>& titles);
    XCDriverLayout* buildPagesTab(std::vector<XCDriverLayout*>& pages, const std::vector<XCWString>& titles);
    XCDriverControl* buildBarBox(const Record& record);
    // The message of a device without variables to show: 35519 when a
    // variable lacked the SCADA flag, else 34246.
    XCDriverControl* buildNoVariablesMessage(bool lackingScada) const;
    // A column of rows centred by equal steps (see the .cpp); takes the rows.
    XCDriverLayout* buildCenteredColumn(std::vector<XCDriverLayout*>& rows, size_t first, size_t count,
                                        size_t slots);
    // An empty row that keeps a place.
    XCDriverLayout* newFiller();

private:
    static void sortByText(std::vector<Record>& records);
};
