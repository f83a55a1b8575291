#pragma once

#include <map>

class XCDriver;
class XCDriverLayoutMetrics;
class XCDriverRSLineModule;
class XCViewXmlCreatorRSLINEModule;

// A module view creator for (the line device that hosts the module, the
// module's driver, the request's metrics), allocated with new; the caller
// owns it.
typedef XCViewXmlCreatorRSLINEModule* (*ModuleViewCreator)(XCDriver* owner, XCDriverRSLineModule* module,
                                                           const XCDriverLayoutMetrics* metrics);

// The module views by module type code. A line gateway's view asks it for
// one creator per module of its line. The process's factory is filled once
// at start-up by the view registrations (registerViewsRSLineModules),
// before the HTTP server accepts requests; afterwards it is only read,
// without a lock.
class XCViewXmlCreatorRSLINEModuleFactory {
public:
    // The process's factory, empty until the registrations run.
    static XCViewXmlCreatorRSLINEModuleFactory& instance();

    XCViewXmlCreatorRSLINEModuleFactory() = default;
    XCViewXmlCreatorRSLINEModuleFactory(const XCViewXmlCreatorRSLINEModuleFactory&) = delete;
    XCViewXmlCreatorRSLINEModuleFactory& operator=(const XCViewXmlCreatorRSLINEModuleFactory&) = delete;

    // Enters the creator of a module type code. A code already present
    // throws StdRuntimeException "Module <code> already subscribed.
    // XCViewXmlCreatorRSLINEModuleFactory:54" and keeps its first creator.
    void subscribe(int type, ModuleViewCreator creator);
    // The registered creator's result for the module's type code (owned by
    // the caller). A code without a creator throws StdRuntimeException
    // "Unknown module <code>. XCViewXmlCreatorRSLINEModuleFactory:42"; what
    // the creator throws passes on.
    XCViewXmlCreatorRSLINEModule* create(XCDriver* owner, XCDriverRSLineModule* module,
                                         const XCDriverLayoutMetrics* metrics) const;
    bool has(int type) const { return creators.count(type) != 0; }

private:
    std::map<int, ModuleViewCreator> creators;
};

// Subscribes one creator and logs (level ERR) instead of throwing when the
// code is already present: 1 entered, 0 refused.
int subscribeModuleView(XCViewXmlCreatorRSLINEModuleFactory& factory, int type, ModuleViewCreator creator);

// The module views (GIMAN, the four PUNUD variants, TEZUX and the JANON
// analyser, 554) into a factory; each refusal logged, the others entered.
void registerRSLineModuleViews(XCViewXmlCreatorRSLINEModuleFactory& factory);
// The view group "RSLineModules": the same into the process's factory.
void registerViewsRSLineModules();
