#include "selections/XCSelectionXmlCreatorJANON.h"

// The view group "JANONModuleSelection": the JANON's module selection (code
// 554) into the process's module selection factory, so that a line gateway
// hosting JANON modules shows each as a sheet of its selection. Run once at
// start-up; a second entry of 554 is logged and refused.
void registerViewsJANONModuleSelection();

void registerViewsJANONModuleSelection() {
    registerSelectionsJANONModule();
}
