/*
 * Maps module type codes to the functions that create their selections. Registration fills the
 * table through subscribeModuleSelection, which turns a refusal into a log entry and a 0; create
 * later looks up the code of a module and calls the function found.
 */
#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"

#include "drivers/framework/XCDriverRSLineModule.h"
#include "selections/XCSelectionXmlCreatorRSLINEGIMAN.h"
#include "selections/XCSelectionXmlCreatorRSLINEPUNUD.h"
#include "selections/XCSelectionXmlCreatorRSLINETEZUX.h"

XCSelectionXmlCreatorRSLINEModuleFactory& XCSelectionXmlCreatorRSLINEModuleFactory::instance() {
    // Constructed on the first call; the language guarantees that this happens once even with
    // concurrent callers.
    static XCSelectionXmlCreatorRSLINEModuleFactory factory;
    return factory;
}

XCSelectionXmlCreatorRSLINEModuleFactory::XCSelectionXmlCreatorRSLINEModuleFactory()
    : creators(L"XCSelectionXmlCreatorRSLINEModuleFactory") {}

void XCSelectionXmlCreatorRSLINEModuleFactory::subscribe(int code, ModuleSelectionCreator creator) {
    // The line number passed here and in create ends up in the text of the exception.
    creators.subscribe(code, creator, __LINE__);
}

XCSelectionXmlCreatorRSLINEModule*
XCSelectionXmlCreatorRSLINEModuleFactory::create(XCDriver* gateway, XCDriverRSLineModule* module,
                                                 const XCDriverLayoutMetrics* metrics) const {
    // A null module is looked up as code 0, so it ends as an unknown module unless a creator is
    // subscribed under 0.
    const int code = module != nullptr ? static_cast<int>(module->getModuleCode()) : 0;
    return creators.find(code, __LINE__)(gateway, module, metrics);
}

int subscribeModuleSelection(XCSelectionXmlCreatorRSLINEModuleFactory& factory, int code,
                             ModuleSelectionCreator creator) {
    // Covers exceptions derived from std::exception; others pass through to the caller.
    try {
        factory.subscribe(code, creator);
        return 1;
    } catch (const std::exception& refusal) {
        XCModuleCodeRegistryErrors::logRefusal(refusal);
        return 0;
    }
}

int subscribeModuleSelection(int code, ModuleSelectionCreator creator) {
    return subscribeModuleSelection(XCSelectionXmlCreatorRSLINEModuleFactory::instance(), code, creator);
}

// The results are ignored on purpose of order: a refused code does not keep the following ones
// from being entered.
void registerRSLineModuleSelections(XCSelectionXmlCreatorRSLINEModuleFactory& factory) {
    // The modular analyser's selection (554) is subscribed by its own
    // registration.
    subscribeModuleSelection(factory, 561, &XCSelectionXmlCreatorRSLINEGIMAN::create);
    // The four PUNUD variants share one selection.
    for (int code : {556, 557, 558, 559})
        subscribeModuleSelection(factory, code, &XCSelectionXmlCreatorRSLINEPUNUD::create);
    subscribeModuleSelection(factory, 563, &XCSelectionXmlCreatorRSLINETEZUX::create);
}

void registerSelectionsRSLineModules() {
    registerRSLineModuleSelections(XCSelectionXmlCreatorRSLINEModuleFactory::instance());
}
