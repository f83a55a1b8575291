/*
 * Reads a single-phase meter over Modbus and scales its raw registers into meter values.
 * verifyIdentity recognises the meter by one register; the poll then walks the step table,
 * decodeStep handling each answer by its step number and retryStep choosing where to resume after
 * a failure. The set-up methods work without using the line.
 */
#include "drivers/panel_meters/XCDriverDeviceKODAX.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceKODAX.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"

namespace {

// The instantaneous group (steps 0 to 6) and the energy group (7 and 8).
const AnalyserReadStep kKodaxSteps[] = {
    {3, 304, 1, 0, false}, {3, 305, 1, 0, false},   {3, 313, 2, 0, false},
    {3, 320, 2, 0, false}, {3, 328, 2, 0, false},   {3, 336, 2, 0, false},
    {3, 344, 1, 0, false}, {3, 40960, 2, 0, false}, {3, 40990, 2, 0, false},
};
// Must stay the index of the 40960 read in the table above, because retryStep splits the two
// groups here.
const int kKodaxFirstEnergyStep = 7;

} // namespace

XCDriverDeviceKODAX::XCDriverDeviceKODAX() : XCDriverDeviceModbusMeter(new XCDriverVarsDeviceKODAX()) {}

XCDriverDeviceKODAX::~XCDriverDeviceKODAX() {}

int XCDriverDeviceKODAX::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 273, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    // Both bytes must be in range: 0x0203 (2 and 3) is accepted, 0x0401 is another device because
    // its high byte is 4.
    const int high = (t.getRegister(273) >> 8) & 0xFF, low = t.getRegister(273) & 0xFF;
    return high >= 1 && high <= 3 && low >= 1 && low <= 4 ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

int XCDriverDeviceKODAX::writePendingValues(XCDriverConnection*) {
    CSyncLock values(&driverMutex);
    // Without the lock the pending mark stays set and 0 is returned.
    if (!lockOrReport(values, L"variable"))
        return 0;
    setPendingWrites(false);
    return 1;
}

const AnalyserReadStep* XCDriverDeviceKODAX::readSteps(int& count) const {
    count = static_cast<int>(sizeof kKodaxSteps / sizeof kKodaxSteps[0]);
    return kKodaxSteps;
}

// A failure at step 5 resumes at step 0, one at step 8 resumes at step 7, so an energy failure
// does not repeat the instantaneous reads.
int XCDriverDeviceKODAX::retryStep(int step) const {
    return step < kKodaxFirstEnergyStep ? 0 : kKodaxFirstEnergyStep;
}

// The second argument is true for the instantaneous values and false for the energies. The factor
// gives the resolution: 23012 in register 305 becomes 230.12.
void XCDriverDeviceKODAX::decodeStep(int step, const XCModBusTransaction& t) {
    switch (step) {
    case 0:
        setMeterValue(FamilyFrequency, true, false, t.getRegister(304) * 0.01);
        break;
    case 1:
        setMeterValue(FamilyVoltagePN, true, false, t.getRegister(305) * 0.01);
        break;
    case 2:
        setMeterValue(FamilyCurrent, true, false, analyserU32(t, 313) * 0.001);
        break;
    case 3:
        setMeterValue(FamilyActivePower, true, false, analyserU32(t, 320) * 0.001);
        break;
    case 4:
        // Reactive power is the signed quantity of its group: a raw 0xFFFFFC18 is -1000 and gives
        // -1.0, where an unsigned reading would give over four million.
        setReactivePair(true, analyserS32(t, 328) * 0.001);
        break;
    case 5:
        setMeterValue(FamilyApparentPower, true, false, analyserU32(t, 336) * 0.001);
        break;
    case 6:
        setMeterValue(FamilyPowerFactor, true, false, t.getRegister(344) * 0.001);
        break;
    case 7:
        setMeterValue(FamilyActiveEnergy, false, false, analyserU32(t, 40960) * 0.01);
        break;
    // Only step 8, the reactive energy, gets here as long as the table has nine steps.
    default:
        setReactivePair(false, analyserS32(t, 40990) * 0.01);
        break;
    }
}

int XCDriverDeviceKODAX::readSetup(XCDriverConnection*, XCHttpTaskProgress* progress, XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    root->addChild(L"information")->setChildText(L"model", L"KODAX");
    root->addChild(L"setup");
    if (progress)
        progress->setPercentDone(0);
    return REQUEST_DONE;
}

int XCDriverDeviceKODAX::writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_DONE;
}

const MeterSpeedRegisters& XCDriverDeviceKODAX::speedRegisters() const {
    static const MeterSpeedRegisters registers = {273, 272, 3, true, 12, 3, 2, true};
    return registers;
}
