/*
 * Lists the device's own variables as rows of checks. build stores the request in mask and then
 * calls buildVariableRows, which copies the names, sorts them and keeps those offered for mask.
 * The rows, or null, go to the frame writer together with the id of the notice text.
 */
#include "selections/XCSelectionXmlCreatorVIRTUAL.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "model/variables/XCVSVariable.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionPagedRows.h"
#include "selections/XCSelectionVariableRows.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

XCSelectionXmlCreatorVIRTUAL::XCSelectionXmlCreatorVIRTUAL(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorVIRTUAL::~XCSelectionXmlCreatorVIRTUAL() = default;

// Works on whatever request the last build stored in mask, so a direct call before build sees a
// default set.
XCDriverLayoutHorizontal* XCSelectionXmlCreatorVIRTUAL::buildVariableRows() {
    if (driver == nullptr)
        return nullptr;
    // The names are copied under a use permit, then each is looked up on
    // its own, so a table rebuilt meanwhile is never walked.
    std::vector<XCWString> names =
        XCSelectionPagedRows::collectNames(driver, [](const XCVSVariable& variable) {
            const XCWString& name = variable.getName();
            return !name.equals(L"STATUS") && !name.equals(L"VDTTM");
        });
    // wcscmp compares code values and ignores language rules, so upper case sorts before lower
    // case: Zeta comes ahead of alpha.
    std::sort(names.begin(), names.end(),
              [](const XCWString& a, const XCWString& b) { return std::wcscmp(a.data(), b.data()) < 0; });
    std::vector<XCSelectionVariableRows::Row> rows;
    for (const XCWString& name : names) {
        // A fresh record for each name keeps the text and reference of a rejected variable out of
        // the next row.
        XCSelectionPagedRows::Record record;
        if (!XCSelectionPagedRows::offered(driver, name, mask, record))
            continue;
        XCDriverControlCheck* label = XCSelectionChecks::multi();
        label->addVariable(record.reference.data());
        label->addText(record.text.data());
        rows.push_back({label, record.reference});
    }
    return XCSelectionVariableRows::build(rows, mask.meets(XCTelvaroFlags::instance().getMask(4)), metrics);
}

int XCSelectionXmlCreatorVIRTUAL::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionVariableRows::writeFrame(root, buildVariableRows(), kNothingTextId, metrics);
    return 1;
}
