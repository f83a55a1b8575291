#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/io_modules/XCDriverRSLineModuleGIMAN.h"
#include "drivers/io_modules/XCDriverRSLineModulePUNUD.h"
#include "drivers/io_modules/XCDriverRSLineModuleTEZUX.h"

namespace {

// One forwarding creator per PUNUD variant code.
XCDriverRSLineModule* createRSLineModulePUNUDA(int station, int32_t code) {
    return createRSLineModulePUNUD(station, code);
}
XCDriverRSLineModule* createRSLineModulePUNUDT(int station, int32_t code) {
    return createRSLineModulePUNUD(station, code);
}
XCDriverRSLineModule* createRSLineModulePUNUDR(int station, int32_t code) {
    return createRSLineModulePUNUD(station, code);
}
XCDriverRSLineModule* createRSLineModulePUNUDRV(int station, int32_t code) {
    return createRSLineModulePUNUD(station, code);
}

} // namespace

// The module codes this build knows: the JANON analyser, GIMAN, the four
// PUNUD variants and TEZUX.
void registerRSLineModules(XCDriverRSLineModuleFactory& factory) {
    factory.subscribe(XCDriverDeviceJANON::kModuleCode, &XCDriverDeviceJANON::createModule, L"JANON");
    factory.subscribe(561, &createRSLineModuleGIMAN, L"GIMAN");
    factory.subscribe(556, &createRSLineModulePUNUDA, L"PUNUDA");
    factory.subscribe(557, &createRSLineModulePUNUDT, L"PUNUDT");
    factory.subscribe(558, &createRSLineModulePUNUDR, L"PUNUDR");
    factory.subscribe(559, &createRSLineModulePUNUDRV, L"PUNUDRV");
    factory.subscribe(563, &createRSLineModuleTEZUX, L"TEZUX");
}
