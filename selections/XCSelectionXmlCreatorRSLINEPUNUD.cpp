/*
 * Builds up to four sheets for one module type, one per entry of a fixed group table. For each
 * group the channel names are composed as mnemonics, not read from the module's table; the base
 * class then makes boxes only for names that are offered.
 */
#include "selections/XCSelectionXmlCreatorRSLINEPUNUD.h"

#include "model/tables/VariableMnemonics.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

// The sheets in order: magnitude, kind of the mnemonic (-1 none, 0 "I"),
// caption.
struct PunudGroup {
    int magnitude;
    int kind;
    int captionId;
};
// The order here is the order of the sheets in the tab.
const PunudGroup kPunudGroups[] = {{60, -1, 487}, {54, -1, 570}, {55, -1, 571}, {52, 0, 540}};
const int kPunudChannels = 4;

} // namespace

XCSelectionXmlCreatorRSLINEPUNUD::XCSelectionXmlCreatorRSLINEPUNUD(XCDriver* gateway,
                                                                   XCDriverRSLineModule* module,
                                                                   const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorRSLINEModule(gateway, module, metrics) {}

XCSelectionXmlCreatorRSLINEPUNUD::~XCSelectionXmlCreatorRSLINEPUNUD() = default;

XCSelectionXmlCreatorRSLINEModule*
XCSelectionXmlCreatorRSLINEPUNUD::create(XCDriver* gateway, XCDriverRSLineModule* module,
                                         const XCDriverLayoutMetrics* metrics) {
    return new XCSelectionXmlCreatorRSLINEPUNUD(gateway, module, metrics);
}

XCDriverLayoutHorizontal*
XCSelectionXmlCreatorRSLINEPUNUD::buildModuleSelection(const SelectionTypeSet& request) {
    mask = request;
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (const PunudGroup& group : kPunudGroups) {
        // Holds the group by reference, which is enough because indexedChecks uses the function
        // within the same turn of the loop.
        const auto nameOf = [&group](int index) {
            XCWString name;
            return buildVariableMnemonic(name, static_cast<uint32_t>(group.magnitude), group.kind, index,
                                         false, XCWString());
        };
        // If none of the four channels is offered, the list is empty, groupFrame gives null and
        // addSheet adds nothing.
        addSheet(*tab, groupFrame(indexedChecks(kPunudChannels, nameOf)), group.captionId);
    }
    // Hands over the tab even when it has no sheet, so the result does not depend on what was
    // offered.
    return frame(tab);
}
