#include "views/io/XCViewXmlCreatorFUHUS.h"

#include <memory>

#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    Fuhus_kRemoteKind = 3,
    Fuhus_kScadaBit = 4,
    Fuhus_kSheetCaption = 3329,
    Fuhus_kNoVariables = 34246,
};

} // namespace

XCViewXmlCreatorFUHUS::XCViewXmlCreatorFUHUS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

XCViewXmlCreatorFUHUS::~XCViewXmlCreatorFUHUS() = default;

int XCViewXmlCreatorFUHUS::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

bool XCViewXmlCreatorFUHUS::isAutomaticVars() const {
    const XCDriverVirtualEngine* engine = dynamic_cast<const XCDriverVirtualEngine*>(device);
    return engine != nullptr && engine->isAutomaticVars();
}

void XCViewXmlCreatorFUHUS::collectEntries(std::vector<XCViewVariableEntry>& out) {
    if (isAutomaticVars())
        return;
    XCViewPagedRows::collectEntries(
        device,
        [](const XCVSVariable& variable) {
            return variable.getKind() == Fuhus_kRemoteKind && variable.hasFlag(Fuhus_kScadaBit);
        },
        out);
}

XCDriverLayout* XCViewXmlCreatorFUHUS::buildTextContent() {
    if (isAutomaticVars())
        return new XCDriverLayoutVertical(metrics);
    std::vector<XCViewVariableEntry> entries;
    collectEntries(entries);
    XCViewPagedRows paged(*this);
    XCDriverLayout* rows = paged.buildPagedRows(entries, true);
    XCDriverControl* shown = nullptr;
    if (rows != nullptr) {
        const SheetLayout sheet{rows, L"TELVARO-var_numeric.png", Fuhus_kSheetCaption};
        shown = buildSheets(&sheet, 1);
    } else {
        shown = newNoVariablesNotice(Fuhus_kNoVariables);
    }
    return paged.buildFramedContent(shown);
}

void XCViewXmlCreatorFUHUS::buildTextView(XmlNode* root) {
    XCViewPagedRows(*this).writeTextPage(root, newStatusRow(), buildTextContent());
}

void XCViewXmlCreatorFUHUS::buildAnalogView(XmlNode* root) {
    std::vector<XCViewVariableEntry> entries;
    collectEntries(entries);
    XCViewPagedRows::sortByText(entries);
    XCDriverLayoutVertical view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    XCViewPagedRows(*this).addBarBoxRows(view, entries);
    if (entries.empty() && !isAutomaticVars())
        view.addControl(newNoVariablesNotice(Fuhus_kNoVariables), 100, true);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}
