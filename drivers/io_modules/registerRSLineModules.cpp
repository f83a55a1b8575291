#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/io_modules/XCDriverRSLineModuleGeneric.h"

// The module codes this build knows, with their model names.
void registerRSLineModules(XCDriverRSLineModuleFactory& factory) {
    factory.subscribe(561, L"GIMAN", &XCDriverRSLineModuleGeneric::create);
    factory.subscribe(556, L"PUNUDA", &XCDriverRSLineModuleGeneric::create);
    factory.subscribe(557, L"PUNUDT", &XCDriverRSLineModuleGeneric::create);
    factory.subscribe(558, L"PUNUDR", &XCDriverRSLineModuleGeneric::create);
    factory.subscribe(559, L"PUNUDRV", &XCDriverRSLineModuleGeneric::create);
    factory.subscribe(563, L"TEZUX", &XCDriverRSLineModuleGeneric::create);
    factory.subscribe(XCDriverDeviceJANON::kModuleCode, L"JANON", &XCDriverDeviceJANON::createModule);
}
