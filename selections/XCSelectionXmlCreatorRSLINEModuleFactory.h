#pragma once

#include "selections/XCModuleCodeRegistry.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XCDriverRSLineModule;
class XCSelectionXmlCreatorRSLINEModule;

// A module selection creator for (the gateway that hosts the module's line,
// the module's driver, the request's metrics), allocated with new; the caller
// owns it. The drivers and the metrics must outlive it.
typedef XCSelectionXmlCreatorRSLINEModule* (*ModuleSelectionCreator)(XCDriver* gateway,
                                                                     XCDriverRSLineModule* module,
                                                                     const XCDriverLayoutMetrics* metrics);

// The module selection creators by module type code. A line gateway's
// variable selection asks it for one creator per module of its line and
// shows what each builds as a sheet of its own. The process's factory is
// filled once at start-up by the registrations (registerSelectionsRSLineModules
// for GIMAN, PUNUD and TEZUX, and the registration of every other module's
// selection through subscribeModuleSelection), before the HTTP server accepts
// requests; afterwards it is only read, without a lock, so concurrent
// requests may create at the same time.
class XCSelectionXmlCreatorRSLINEModuleFactory {
public:
    // The process's factory, empty until the registrations run.
    static XCSelectionXmlCreatorRSLINEModuleFactory& instance();

    XCSelectionXmlCreatorRSLINEModuleFactory();
    XCSelectionXmlCreatorRSLINEModuleFactory(const XCSelectionXmlCreatorRSLINEModuleFactory&) = delete;
    XCSelectionXmlCreatorRSLINEModuleFactory&
    operator=(const XCSelectionXmlCreatorRSLINEModuleFactory&) = delete;

    // Enters the creator of a module type code. A code already present
    // throws StdRuntimeException "Module <code> already subscribed.
    // XCSelectionXmlCreatorRSLINEModuleFactory:<line>" and keeps its first
    // creator.
    void subscribe(int code, ModuleSelectionCreator creator);
    // The registered creator's result for the module's type code
    // (XCDriverRSLineModule::getModuleCode), owned by the caller. A code
    // without a creator throws StdRuntimeException "Unknown module <code>.
    // XCSelectionXmlCreatorRSLINEModuleFactory:<line>" and leaves the
    // factory as it was; what the creator throws passes on.
    XCSelectionXmlCreatorRSLINEModule* create(XCDriver* gateway, XCDriverRSLineModule* module,
                                              const XCDriverLayoutMetrics* metrics) const;
    bool has(int code) const { return creators.has(code); }

private:
    XCModuleCodeRegistry<ModuleSelectionCreator> creators;
};

// Subscribes one creator and logs (level ERR) instead of throwing when the
// code is already present: 1 entered, 0 refused. A second registration of a
// code is thus a logged start-up error, never a stop.
int subscribeModuleSelection(XCSelectionXmlCreatorRSLINEModuleFactory& factory, int code,
                             ModuleSelectionCreator creator);
// The same into the process's factory: what a module family's start-up
// registration calls for its own module's selection, for example
//   subscribeModuleSelection(554, &XCSelectionXmlCreatorRSLINEJANON::create);
int subscribeModuleSelection(int code, ModuleSelectionCreator creator);

// The selections of GIMAN (561), the four PUNUD variants (556-559) and TEZUX
// (563) into a factory; each refusal logged, the others entered.
void registerRSLineModuleSelections(XCSelectionXmlCreatorRSLINEModuleFactory& factory);
// The same into the process's factory (run once at start-up).
void registerSelectionsRSLineModules();
