#include "selections/XCSelectionXmlCreatorInputList.h"

#include <list>
#include <memory>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCModuleCodeRegistry.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionXmlCreatorRSLINEModule.h"
#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/io/XCViewXmlCreatorLINENOTU.h"

namespace {

typedef XCSelectionXmlCreatorInputList::Sheet InputSheet;
typedef XCSelectionXmlCreatorInputList::Member InputMember;

// The kinds of the numbered mnemonics.
enum : int {
    kCounters = 60,
    kFlows = 61,
    kDigitalInputs = 54,
    kDigitalOutputs = 55,
    kPulseOutputs = 222,
    kTimeCounters = 140,
    kAnalogInputs = 52
};

const InputSheet kHostSheets[] = {
    {kCounters, 487}, {kDigitalInputs, 570}, {kDigitalOutputs, 571}, {kPulseOutputs, 34205}, {kFlows, 32278}};
const InputSheet kGatewaySheets[] = {{kDigitalOutputs, 571}};
const InputSheet kNobaxSheets[] = {{kCounters, 487}, {kDigitalInputs, 570}, {kFlows, 32278}};
const InputSheet kSakasSheets[] = {
    {kCounters, 487}, {kTimeCounters, 38125}, {kDigitalInputs, 570}, {kFlows, 32278}};
// VISAL's sheets, then VISALA's analog inputs.
const InputSheet kVisalaSheets[] = {{kCounters, 487},       {kDigitalInputs, 570}, {kDigitalOutputs, 571},
                                    {kPulseOutputs, 34205}, {kFlows, 32278},       {kAnalogInputs, 540}};

template <size_t N>
constexpr InputMember inputMember(int count, const InputSheet (&sheets)[N], XCSelectionInputList::Rule rule) {
    return InputMember{count, sheets, N, rule};
}

const InputMember kHostMember = inputMember(8, kHostSheets, XCSelectionInputList::Spread);
const InputMember kGatewayMember = inputMember(2, kGatewaySheets, XCSelectionInputList::Spread);
const InputMember kNobaxMember = inputMember(24, kNobaxSheets, XCSelectionInputList::TwoColumns);
const InputMember kSakasMember = inputMember(25, kSakasSheets, XCSelectionInputList::TwoColumns);
const InputMember kVisalMember = {4, kVisalaSheets, 5, XCSelectionInputList::Spread};
const InputMember kVisalaMember = inputMember(4, kVisalaSheets, XCSelectionInputList::Spread);
const InputMember kDafarplusMember = inputMember(50, kNobaxSheets, XCSelectionInputList::ThreeColumns);

const wchar_t kGatewayUnit[] = L"XCSelectionXmlCreatorLINENOTU";

} // namespace

XCSelectionXmlCreatorInputList::XCSelectionXmlCreatorInputList(XCDriver* driver,
                                                               const XCDriverLayoutMetrics* metrics,
                                                               const Member& member)
    : driver(driver), metrics(metrics), member(member) {}

XCSelectionXmlCreatorInputList::~XCSelectionXmlCreatorInputList() = default;

int XCSelectionXmlCreatorInputList::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    std::unique_ptr<XCDriverControlTab> tab(new XCDriverControlTab());
    for (size_t i = 0; i < member.sheetCount; ++i)
        if (XCDriverLayout* page = buildInputSheet(member.sheets[i].kind))
            XCSelectionDocument::addSheet(*tab, page, L"", member.sheets[i].captionId);
    addFurtherSheets(*tab);
    XCSelectionDocument::writeTabFrame(root, tab.release(), metrics);
    return 1;
}

XCDriverLayout* XCSelectionXmlCreatorInputList::buildInputSheet(int kind) {
    std::vector<XCDriverControlCheck*> checks;
    for (int number = 1; number <= member.count; ++number)
        if (XCDriverControlCheck* check = buildInputCheck(number, kind))
            checks.push_back(check);
    return XCSelectionInputList::page(member.rule, checks, metrics);
}

XCDriverControlCheck* XCSelectionXmlCreatorInputList::buildInputCheck(int number, int kind) {
    XCSelectionOffer offer(driver, mask);
    XCWString mnemonic;
    buildVariableMnemonic(mnemonic, static_cast<uint32_t>(kind), -1, number, false, XCWString());
    const XCWString reference = offer.referenceOf(mnemonic);
    if (!offer.offers(reference))
        return nullptr;
    return XCSelectionInputList::captionedCheck(reference, offer.info());
}

void XCSelectionXmlCreatorInputList::addFurtherSheets(XCDriverControlTab&) {}

XCSelectionXmlCreatorGOJOSEmbedded::XCSelectionXmlCreatorGOJOSEmbedded(XCDriver* driver,
                                                                       const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kHostMember) {}

XCSelectionXmlCreatorNOBAX::XCSelectionXmlCreatorNOBAX(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kNobaxMember) {}

XCSelectionXmlCreatorSAKAS::XCSelectionXmlCreatorSAKAS(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kSakasMember) {}

XCSelectionXmlCreatorVISAL::XCSelectionXmlCreatorVISAL(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kVisalMember) {}

XCSelectionXmlCreatorVISALA::XCSelectionXmlCreatorVISALA(XCDriver* driver,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kVisalaMember) {}

XCSelectionXmlCreatorDAFARPLUS::XCSelectionXmlCreatorDAFARPLUS(XCDriver* driver,
                                                               const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kDafarplusMember) {}

XCSelectionXmlCreatorLINENOTU::XCSelectionXmlCreatorLINENOTU(XCDriver* driver,
                                                             const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorInputList(driver, metrics, kGatewayMember) {
    std::list<XCDriver*> children;
    try {
        driver->collectChildren(children);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        // Without its line the gateway still offers its own outputs.
        logMessage(LogErr, L"ERROR: LISTING LINE MODULES OF %ls (%hs) %ls:%d", driver->getName().data(),
                   e.getMessage() != nullptr ? e.getMessage() : "", kGatewayUnit, __LINE__);
    }
    for (XCDriver* child : children)
        if (XCDriverRSLineModule* module = dynamic_cast<XCDriverRSLineModule*>(child))
            modules.push_back(module);
}

XCSelectionXmlCreatorLINENOTU::~XCSelectionXmlCreatorLINENOTU() = default;

void XCSelectionXmlCreatorLINENOTU::addFurtherSheets(XCDriverControlTab& tab) {
    const XCSelectionXmlCreatorRSLINEModuleFactory& factory =
        XCSelectionXmlCreatorRSLINEModuleFactory::instance();
    for (XCDriverRSLineModule* module : modules) {
        std::unique_ptr<XCDriverLayout> layout;
        try {
            std::unique_ptr<XCSelectionXmlCreatorRSLINEModule> creator(
                factory.create(driver, module, metrics));
            if (creator)
                layout.reset(creator->buildModuleSelection(mask));
        } catch (const std::exception& refusal) {
            // A module of a type without a selection: logged, no sheet.
            XCModuleCodeRegistryErrors::logRefusal(refusal);
        }
        if (!layout)
            continue;
        XCDriverControlTab::Sheet* sheet = tab.addSheet(layout.release(), L"");
        tab.addSheetText(sheet, XCViewXmlCreatorLINENOTU::stationTitle(module->getStationNumber()).data());
        tab.addSheetText(sheet, L" / ");
        tab.addSheetText(sheet, module->getModuleModelName().data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
}
