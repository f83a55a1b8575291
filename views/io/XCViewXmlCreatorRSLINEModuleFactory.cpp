/*
 * Maps module type codes to the functions that create their views. Registration goes through
 * subscribeModuleView, which turns a refused code into a log entry so that start-up goes on,
 * whereas create lets its exception reach the caller. Creators must be entered before the first
 * create that needs them.
 */
#include "views/io/XCViewXmlCreatorRSLINEModuleFactory.h"

#include <cstdio>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"
#include "views/analysers/XCViewXmlCreatorJANON.h"
#include "views/io/XCViewXmlCreatorRSLINEGIMAN.h"
#include "views/io/XCViewXmlCreatorRSLINEPUNUD.h"
#include "views/io/XCViewXmlCreatorRSLINETEZUX.h"

namespace {

// The source location the factory's messages name.
const wchar_t kFactoryUnit[] = L"XCViewXmlCreatorRSLINEModuleFactory";
// Fixed numbers, so the message texts stay the same when the code moves.
const int kUnknownModuleLine = 42;
const int kSubscribedTwiceLine = 54;

// The format must take an int, a wide string and an int, in that order. Text beyond 127 characters
// is cut off.
[[noreturn]] void throwModuleError(const char* format, int type, int line) {
    char text[128];
    std::snprintf(text, sizeof text, format, type, kFactoryUnit, line);
    throw StdRuntimeException(text);
}

} // namespace

XCViewXmlCreatorRSLINEModuleFactory& XCViewXmlCreatorRSLINEModuleFactory::instance() {
    static XCViewXmlCreatorRSLINEModuleFactory factory;
    return factory;
}

void XCViewXmlCreatorRSLINEModuleFactory::subscribe(int type, ModuleViewCreator creator) {
    // Tested first because the assignment below would silently replace the earlier creator.
    if (creators.count(type) != 0)
        throwModuleError("Module %d already subscribed. %ls:%d", type, kSubscribedTwiceLine);
    creators[type] = creator;
}

XCViewXmlCreatorRSLINEModule*
XCViewXmlCreatorRSLINEModuleFactory::create(XCDriver* owner, XCDriverRSLineModule* module,
                                            const XCDriverLayoutMetrics* metrics) const {
    // A null module counts as type 0 and, with no creator entered for 0, ends as "Unknown module
    // 0". A null creator is treated as unknown too, although has() reports its code as present.
    const int type = module ? static_cast<int>(module->getModuleCode()) : 0;
    const auto found = creators.find(type);
    if (found == creators.end() || !found->second)
        throwModuleError("Unknown module %d. %ls:%d", type, kUnknownModuleLine);
    return found->second(owner, module, metrics);
}

int subscribeModuleView(XCViewXmlCreatorRSLINEModuleFactory& factory, int type, ModuleViewCreator creator) {
    // Only StdRuntimeException is turned into 0; any other exception passes through.
    try {
        factory.subscribe(type, creator);
        return 1;
    } catch (const StdRuntimeException& e) {
        XCWString text;
        utf8ToWide(text, XCString(e.what() ? e.what() : ""));
        logMessage(LogErr, L"%ls", text.data());
        return 0;
    }
}

void registerRSLineModuleViews(XCViewXmlCreatorRSLINEModuleFactory& factory) {
    // The four PUNUD variants share one view.
    for (int type : {556, 557, 558, 559})
        subscribeModuleView(factory, type, &XCViewXmlCreatorRSLINEPUNUD::create);
    subscribeJANONModuleView(factory);
    subscribeModuleView(factory, 561, &XCViewXmlCreatorRSLINEGIMAN::create);
    subscribeModuleView(factory, 563, &XCViewXmlCreatorRSLINETEZUX::create);
}

// On a second call, the codes entered through subscribeModuleView are refused and logged, and
// their first creators stay.
void registerViewsRSLineModules() {
    registerRSLineModuleViews(XCViewXmlCreatorRSLINEModuleFactory::instance());
}
