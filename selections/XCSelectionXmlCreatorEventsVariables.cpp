/*
 * Turns a fixed table of codes into lines of checks, keeping the variables that the device knows
 * and the request allows. createXml stores the request as the mask, creates the root and frames
 * whatever buildLayout returns, with a text id for the case of no match.
 */
#include "selections/XCSelectionXmlCreatorEventsVariables.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableInfo.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionVariableRows.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

const XCSelectionXmlCreatorEventsVariables::Row XCSelectionXmlCreatorEventsVariables::kRows[] = {
    {L"ST", 32031}, {L"TACT", 34103}, {L"CACT", 34100}, {L"CDIS", 34101}, {L"CACK", 34102}, {L"CTIM", 34103},
};

XCSelectionXmlCreatorEventsVariables::XCSelectionXmlCreatorEventsVariables(XCDriver* d,
                                                                           const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorEventsVariables::~XCSelectionXmlCreatorEventsVariables() = default;

XCDriverLayoutHorizontal* XCSelectionXmlCreatorEventsVariables::buildLayout() {
    std::vector<XCSelectionVariableRows::Row> rows;
    for (const Row& row : kRows) {
        XCDriver::VariableHandle handle = 0;
        // A code the device does not know is skipped here, before there is a handle to release.
        if (!driver->getVariableHandle(row.code, handle))
            continue;
        VariableInfo info;
        const bool found = driver->getVariableInfoByHandle(handle, info);
        // Released before the result is tested, so that the continue below cannot leave the handle
        // held.
        driver->releaseVariableHandle(handle);
        if (!found || info.name == nullptr || !XCSelectionOffer::flagsMeet(info.flags, mask))
            continue;
        // The reference is the device name, a dot and the name from the variable's info, not the
        // table's code: device EV and name ST give EV.ST.
        XCWString reference(driver->getName());
        reference += L".";
        reference += info.name;
        XCDriverControlCheck* label = XCSelectionChecks::headerTextId(row.captionId);
        label->addVariable(reference.data());
        rows.push_back({label, reference});
    }
    return XCSelectionVariableRows::build(rows, mask.meets(XCTelvaroFlags::instance().getMask(4)), metrics);
}

int XCSelectionXmlCreatorEventsVariables::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    // buildLayout takes no request and filters by this member, so it must be set before the call
    // below.
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionVariableRows::writeFrame(root, buildLayout(), kNothingTextId, metrics);
    return 1;
}
