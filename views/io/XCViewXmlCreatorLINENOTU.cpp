#include "views/io/XCViewXmlCreatorLINENOTU.h"

#include <list>
#include <memory>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/io/XCViewXmlCreatorRSLINEModule.h"
#include "views/io/XCViewXmlCreatorRSLINEModuleFactory.h"

namespace {

// The gateway shows no concentrator boxes: only the family's frame.
const XCViewXmlCreatorConcentrator::ConcentratorLayout kLINENOTUConcentratorLayout = {
    nullptr, 0, XCViewXmlCreatorConcentrator::BoxCentred, false, false};

const wchar_t kLineNotuUnit[] = L"XCViewXmlCreatorLINENOTU";

// The modules of the gateway's line, in its order; logged and empty when
// the line cannot be listed.
std::vector<XCDriverRSLineModule*> lineNotuModules(XCDriver* gateway) {
    std::vector<XCDriverRSLineModule*> out;
    std::list<XCDriver*> children;
    try {
        gateway->collectChildren(children);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logMessage(LogErr, L"ERROR: LISTING LINE MODULES OF %ls (%hs) %ls:%d", gateway->getName().data(),
                   e.getMessage() ? e.getMessage() : "", kLineNotuUnit, __LINE__);
        return out;
    }
    for (XCDriver* child : children)
        if (XCDriverRSLineModule* module = dynamic_cast<XCDriverRSLineModule*>(child))
            out.push_back(module);
    return out;
}

// The column of a module without a view: its code in the status line's
// place.
XCDriverLayout* unknownModuleColumn(const XCDriverLayoutMetrics* metrics, int code) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(
        XCSafeFormat::format(XCWString(L"Unknown module %d"), {XCSafeFormat::Param::ofInteger(code)}).data());
    label->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                   XCDriverControlFont::Center, 0, 60);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(label, kSizeSymbol1, true);
    column->addGap(100);
    return column;
}

} // namespace

XCViewXmlCreatorLINENOTU::XCViewXmlCreatorLINENOTU(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCViewXmlCreatorConcentrator(driver, metrics, kLINENOTUConcentratorLayout),
      modules(lineNotuModules(driver)) {}

XCViewXmlCreatorLINENOTU::~XCViewXmlCreatorLINENOTU() = default;

void XCViewXmlCreatorLINENOTU::buildTextView(XmlNode* root) {
    buildContent(root, false);
}

void XCViewXmlCreatorLINENOTU::buildAnalogView(XmlNode* root) {
    buildContent(root, true);
}

XCWString XCViewXmlCreatorLINENOTU::stationTitle(int station) {
    return XCSafeFormat::format(getLanguageString(34868), {XCSafeFormat::Param::ofInteger(station)});
}

XCDriverControlTab* XCViewXmlCreatorLINENOTU::buildModuleTab(XmlNode* root, bool analog) {
    if (modules.empty())
        return nullptr;
    std::unique_ptr<XCDriverControlTab> tab(new XCDriverControlTab());
    const XCViewXmlCreatorRSLINEModuleFactory& factory = XCViewXmlCreatorRSLINEModuleFactory::instance();
    for (XCDriverRSLineModule* module : modules) {
        std::unique_ptr<XCDriverLayout> content;
        try {
            std::unique_ptr<XCViewXmlCreatorRSLINEModule> creator(factory.create(device, module, metrics));
            if (!creator)
                continue;
            // The images first: the sheet's conditions name them.
            creator->moduleStatusImage(root);
            content.reset(creator->moduleContent(analog));
        } catch (const StdRuntimeException& e) {
            XCWString text;
            utf8ToWide(text, XCString(e.what() ? e.what() : ""));
            logMessage(LogErr, L"%ls", text.data());
            content.reset(
                newColumnPage(unknownModuleColumn(metrics, static_cast<int>(module->getModuleCode()))));
        }
        if (!content)
            continue;
        XCDriverControlTab::Sheet* sheet = tab->addSheet(content.release(), L"");
        tab->addSheetText(sheet, stationTitle(module->getStationNumber()).data());
        tab->addSheetText(sheet, L" / ");
        tab->addSheetText(sheet, module->getModuleModelName().data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    return tab.release();
}

int XCViewXmlCreatorLINENOTU::buildContent(XmlNode* root, bool analog) {
    std::unique_ptr<XCDriverLayout> column(new XCDriverLayoutVertical(metrics));
    column->addGap(kSizeSymbol0);
    column->addControl(newStatusWidget(), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    if (XCDriverControlTab* tab = buildModuleTab(root, analog)) {
        XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(kSizeSymbol0);
        line->addControl(tab, 100, true);
        line->addGap(kSizeSymbol0);
        column->addOwnedLayout(line, 100);
        column->addGap(kSizeSymbol0);
    }
    writeColumnPage(root, column.release());
    return 1;
}
