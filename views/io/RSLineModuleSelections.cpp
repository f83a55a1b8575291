#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"

// The view group "RSLineModuleSelections": the module selections of the line
// gateways' selection sheets (GIMAN, the four PUNUD variants, TEZUX) into the
// process's module selection factory. Another module family subscribes its
// own module's selection from its own registration with
// subscribeModuleSelection.
void registerViewsRSLineModuleSelections();

void registerViewsRSLineModuleSelections() {
    registerSelectionsRSLineModules();
}
