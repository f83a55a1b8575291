/*
 * Shared ground of the module selections: it turns variable names into check boxes, groups them
 * into sheets and frames the tab. A derived class supplies buildModuleSelection, which chains the
 * helpers: indexedChecks calls moduleCheck for each name, groupFrame lays out the boxes, addSheet
 * adds the page and frame closes the tab. moduleCheck tests against the stored mask, so the mask
 * must be set before the first box is made.
 */
#include "selections/XCSelectionXmlCreatorRSLINEModule.h"

#include <memory>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionInputList.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

// A null gateway gives an empty name instead of a failure.
XCSelectionXmlCreatorRSLINEModule::XCSelectionXmlCreatorRSLINEModule(XCDriver* gateway,
                                                                     XCDriverRSLineModule* module,
                                                                     const XCDriverLayoutMetrics* metrics)
    : module(module), gatewayName(gateway != nullptr ? gateway->getName() : XCWString()), metrics(metrics) {}

XCSelectionXmlCreatorRSLINEModule::~XCSelectionXmlCreatorRSLINEModule() = default;

int XCSelectionXmlCreatorRSLINEModule::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, module);
    // Holds the layout until it is written and then frees it. The root is already in the document,
    // so a null layout leaves a root without content.
    std::unique_ptr<XCDriverLayoutHorizontal> layout(buildModuleSelection(request));
    if (layout)
        layout->writeXml(root);
    return 1;
}

XCDriverControlCheck* XCSelectionXmlCreatorRSLINEModule::moduleCheck(const XCWString& variableName) const {
    if (variableName.isEmpty() || module == nullptr)
        return nullptr;
    XCSelectionOffer offer(gatewayName, mask);
    // Module "M1" and variable "C3" give "M1.C3"; referenceOf then puts the gateway in front, as
    // in "GW.M1.C3".
    XCWString name(module->getName());
    name += L".";
    name += variableName;
    const XCWString reference = offer.referenceOf(name);
    if (!offer.offers(reference))
        return nullptr;
    // info is read after offers has accepted this reference, so the caption belongs to it.
    return XCSelectionInputList::captionedCheck(reference, offer.info());
}

// Null boxes are skipped, so a position in the result is not the index: with count 4 and only
// index 2 not offered, the boxes are those of 1, 3 and 4. The caller has to place or delete them.
std::vector<XCDriverControlCheck*>
XCSelectionXmlCreatorRSLINEModule::indexedChecks(int count,
                                                 const std::function<XCWString(int index)>& nameOf) const {
    std::vector<XCDriverControlCheck*> checks;
    for (int index = 1; index <= count; ++index)
        if (XCDriverControlCheck* check = moduleCheck(nameOf(index)))
            checks.push_back(check);
    return checks;
}

XCWString XCSelectionXmlCreatorRSLINEModule::variableNameByParts(int family, int index) const {
    return module != nullptr ? module->variableNameByParts(family, index) : XCWString();
}

XCDriverLayout*
XCSelectionXmlCreatorRSLINEModule::groupFrame(const std::vector<XCDriverControlCheck*>& checks) const {
    return XCSelectionInputList::page(XCSelectionInputList::Spread, checks, metrics);
}

void XCSelectionXmlCreatorRSLINEModule::addSheet(XCDriverControlTab& tab, XCDriverLayout* page,
                                                 int captionId) {
    // Lets callers pass the result of groupFrame straight on, as that is null for a group without
    // boxes.
    if (page != nullptr)
        XCSelectionDocument::addSheet(tab, page, L"", captionId);
}

XCDriverLayoutHorizontal* XCSelectionXmlCreatorRSLINEModule::frame(XCDriverControlTab* tab) const {
    return XCSelectionDocument::tabFrame(tab, metrics);
}
