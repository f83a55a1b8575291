/*
 * Builds the selection page of a TEZUX module as one tab control with a sheet for each entry of a
 * small table, leaving variable names, check boxes and framing to inherited helpers. The static
 * create function makes the object and returns it under its base type.
 */
#include "selections/XCSelectionXmlCreatorRSLINETEZUX.h"

#include "drivers/framework/XCDriverRSLineModule.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

// The sheets in order: the variable family, its caption.
struct TezuxGroup {
    int family;
    int captionId;
};
const TezuxGroup kTezuxGroups[] = {{XCDriverRSLineModule::kFamilyCounter, 487},
                                   {XCDriverRSLineModule::kFamilyDigitalInput, 570},
                                   {XCDriverRSLineModule::kFamilyDigitalOutput, 571}};
const int kTezuxChannels = 8;

} // namespace

XCSelectionXmlCreatorRSLINETEZUX::XCSelectionXmlCreatorRSLINETEZUX(XCDriver* gateway,
                                                                   XCDriverRSLineModule* module,
                                                                   const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorRSLINEModule(gateway, module, metrics) {}

XCSelectionXmlCreatorRSLINETEZUX::~XCSelectionXmlCreatorRSLINETEZUX() = default;

XCSelectionXmlCreatorRSLINEModule*
XCSelectionXmlCreatorRSLINETEZUX::create(XCDriver* gateway, XCDriverRSLineModule* module,
                                         const XCDriverLayoutMetrics* metrics) {
    return new XCSelectionXmlCreatorRSLINETEZUX(gateway, module, metrics);
}

XCDriverLayoutHorizontal*
XCSelectionXmlCreatorRSLINETEZUX::buildModuleSelection(const SelectionTypeSet& request) {
    // The request goes into the inherited mask before the first sheet is built. The parameter has
    // another name here than in the header, since one called mask would hide the member and make
    // this a self-assignment.
    mask = request;
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (const TezuxGroup& group : kTezuxGroups) {
        // Fixes the family of the current sheet, so that a caller supplies just the index.
        const auto nameOf = [this, &group](int index) { return variableNameByParts(group.family, index); };
        addSheet(*tab, groupFrame(indexedChecks(kTezuxChannels, nameOf)), group.captionId);
    }
    return frame(tab);
}
