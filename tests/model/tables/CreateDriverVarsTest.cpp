/*
 * Checks the factory that turns a driver type name into a variable table, and the tables it gives.
 * createDriverVars() yields an empty table and createFilledDriverVars() one already filled; the
 * names, the rows and the log text then show what the fill did. Five types read a JSON
 * description, so the tests that need their tables write one first. Because descriptions are
 * cached for the process, the test for missing files must stay ahead of those. The last two tests
 * leave the factory out and construct tables directly, from a configuration record or from
 * nothing.
 */
#include "model/tables/createDriverVars.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "model/config/DriverConfigRecord.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/generic/DriverJsonFixture.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "support/TableDump.h"
#include "model/tables/XCDriverVarsConnection.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "drivers/panel_meters/XCDriverVarsBARCODEREADER.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"
#include "drivers/relays/XCDriverVarsDeviceBAGIK.h"
#include "drivers/compact/XCDriverVarsDeviceBATOL.h"
#include "drivers/regulators/XCDriverVarsDeviceBOKOS.h"
#include "drivers/io_modules/XCDriverVarsDeviceBevux.h"
#include "drivers/charge_points/XCDriverVarsDeviceCHADEMODBL.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceDILIS.h"
#include "drivers/parking/XCDriverVarsDeviceDIRAL.h"
#include "drivers/parking/XCDriverVarsDeviceDIRALDP.h"
#include "drivers/parking/XCDriverVarsDeviceDISPLAY.h"
#include "drivers/embedded/XCDriverVarsDeviceDISPLAYJUBEX.h"
#include "drivers/embedded/XCDriverVarsDeviceDISPLAYJubexMini.h"
#include "drivers/wireless/XCDriverVarsDeviceDK.h"
#include "drivers/panel_meters/XCDriverVarsDeviceDOMOD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceDUFUR.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceFIJUK.h"
#include "drivers/panel_meters/XCDriverVarsDeviceFOLEN.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceFUDEX.h"
#include "drivers/regulators/XCDriverVarsDeviceGASOL.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/panel_meters/XCDriverVarsDeviceGF.h"
#include "drivers/generic/XCDriverVarsDeviceGIEC.h"
#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"
#include "drivers/compact/XCDriverVarsDeviceGUTIL.h"
#include "drivers/panel_meters/XCDriverVarsDeviceHADAR.h"
#include "drivers/energy_meters/XCDriverVarsDeviceHEMUN.h"
#include "drivers/relays/XCDriverVarsDeviceHUZIX_MODOR.h"
#include "drivers/panel_meters/XCDriverVarsDeviceHarlowInverter.h"
#include "drivers/panel_meters/XCDriverVarsDeviceJATE.h"
#include "drivers/wireless/XCDriverVarsDeviceJEPUL.h"
#include "drivers/panel_meters/XCDriverVarsDeviceJM.h"
#include "drivers/filters/XCDriverVarsDeviceJOFOR.h"
#include "drivers/charge_points/XCDriverVarsDeviceJUBEX.h"
#include "drivers/wireless/XCDriverVarsDeviceKF.h"
#include "drivers/panel_meters/XCDriverVarsDeviceKILAN.h"
#include "drivers/panel_meters/XCDriverVarsDeviceKODAX.h"
#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"
#include "drivers/panel_meters/XCDriverVarsDeviceLG.h"
#include "drivers/relays/XCDriverVarsDeviceLIJIS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceLOTEL.h"
#include "drivers/wireless/XCDriverVarsDeviceLUBUR.h"
#include "drivers/filters/XCDriverVarsDeviceMAMON.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceMOROD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceMUTA.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceMunin.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNALAS.h"
#include "drivers/io_modules/XCDriverVarsDeviceNOBAX.h"
#include "drivers/parking/XCDriverVarsDeviceNP.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNULUS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"
#include "drivers/panel_meters/XCDriverVarsDevicePAJIK.h"
#include "drivers/panel_meters/XCDriverVarsDevicePANAD.h"
#include "drivers/panel_meters/XCDriverVarsDevicePEGER.h"
#include "drivers/charge_points/XCDriverVarsDevicePOSEL.h"
#include "drivers/relays/XCDriverVarsDeviceRALON.h"
#include "drivers/compact/XCDriverVarsDeviceREDOX.h"
#include "drivers/panel_meters/XCDriverVarsDeviceREJES.h"
#include "drivers/regulators/XCDriverVarsDeviceROPOD.h"
#include "drivers/io_modules/XCDriverVarsDeviceSAKAS.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceSGEGEPED.h"
#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"
#include "drivers/charge_points/XCDriverVarsDeviceTAGREADER.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIK.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIKCPP.h"
#include "drivers/relays/XCDriverVarsDeviceTITO.h"
#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTOREL.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTUMUD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVAGAR.h"
#include "drivers/regulators/XCDriverVarsDeviceVEBOX.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISAL.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISALA.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVK.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVUGUR.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "drivers/wireless/XCDriverVarsDeviceZB.h"
#include "drivers/panel_meters/XCDriverVarsDeviceZEFOK.h"
#include "drivers/charge_points/XCDriverVarsDeviceZM.h"
#include "drivers/charge_points/XCDriverVarsDeviceZMs.h"
#include "drivers/wireless/XCDriverVarsDeviceZelLamp.h"
#include "drivers/wireless/XCDriverVarsDeviceZelLampManager.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceFOGOR.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSCPP.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSLINE.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceJubexMini.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceKAROL.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceKAROLV.h"
#include "model/tables/XCDriverVarsEngine.h"
#include "drivers/remote_engines/XCDriverVarsEngineGOJOS.h"
#include "drivers/remote_engines/XCDriverVarsEngineGOJOSCPP.h"
#include "drivers/remote_engines/XCDriverVarsEngineGOJOSLINE.h"
#include "drivers/remote_engines/XCDriverVarsEngineKAROL.h"
#include "drivers/remote_engines/XCDriverVarsEngineTVS.h"
#include "drivers/remote_engines/XCDriverVarsEngineXmlGateway.h"
#include "model/tables/XCDriverVarsOPCClient.h"
#include "drivers/io_modules/XCDriverVarsRSLineModuleGIMAN.h"
#include "drivers/io_modules/XCDriverVarsRSLineModulePUNUD.h"
#include "drivers/io_modules/XCDriverVarsRSLineModuleTEZUX.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceDAFAR.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceDAFARPLUS.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceRIFUK.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceSOSUALARM.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceVONOD.h"
#include "model/tables/XCDriverVarsVirtualCalculatedVariables.h"
#include "model/tables/XCDriverVarsVirtualDiscriminator.h"
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"
#include "model/tables/XCDriverVarsVirtualGUSERS.h"
#include "model/tables/XCDriverVarsVirtualJUBEXEngine.h"
#include "model/tables/XCDriverVarsVirtualJubexMiniEngine.h"
#include "model/tables/XCDriverVarsVirtualMEKESEngine.h"
#include "model/tables/XCDriverVarsVirtualMEKESEngineOmbu.h"
#include "model/tables/XCDriverVarsVirtualMobileTV.h"
#include "model/tables/XCDriverVarsVirtualMotosChargerEngine.h"
#include "model/tables/XCDriverVarsVirtualParkingCounter.h"
#include "model/tables/XCDriverVarsVirtualRemoteChargePoint.h"
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"
#include "model/tables/XCDriverVarsVirtualZone.h"

namespace {

// The driver types whose tables are built from their JSON description.
const wchar_t* const kDescribedTypes[] = {L"MODOR", L"HUZIX", L"VAGAR", L"RSLINEGIMAN", L"RSLINETEZUX"};

// One described variable: the fixture's required keys, without family,
// phase, value type or store type, then the changes.
std::string describedVariable(std::vector<std::pair<std::string, std::string>> changes) {
    // The defaults go in front of the caller's pairs, so a key given by both appears twice with
    // the caller's value last. The first variable of the relay description depends on this: its
    // Family is "NONE" here and "ACTIVE_POWER" in the changes, and the table must show the latter.
    // Appending the defaults instead would turn the order round.
    changes.insert(
        changes.begin(),
        {{"Family", "\"NONE\""}, {"Phase", "\"NONE\""}, {"ValueType", "\"NONE\""}, {"stdType", "\"NONE\""}});
    return variableJson(changes);
}

// Longer than a variable name may be: the table keeps the first 31 characters, so this one ends in
// "YZ01234" there. The length has to stay above 31 for the cut to be tested.
const char* const kLongName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ"; // 40 characters

// A relay description: a measured power (stored), a register without family,
// a counter with a cardinal (forceable), the begin and end readings of a
// tariff energy (the end one with a name too long), a second variable
// under the name of the first, and a forceable output.
std::string relayDescription() {
    // Seven entries, of which five become variables. The addresses follow the register counts: the
    // entries at 2, 4 and 6 take two registers each, which puts the second "P1" at 8 and the
    // output at 9. An entry added in between has to shift the later addresses. The expected rows,
    // the codes and the row counts in the test of the described table are all derived from these
    // values and change with them.
    const std::vector<std::string> vars = {
        describedVariable({{"Name", "\"P1\""},
                           {"Family", "\"ACTIVE_POWER\""},
                           {"Phase", "\"L1\""},
                           {"ValueType", "\"INST\""},
                           {"Factor", "\"10\""},
                           {"stdType", "\"DOUBLE\""},
                           {"stdCode", "101"},
                           {"titleIDS", "1001"},
                           {"decimals", "1"},
                           {"sampleMode", "\"AVERAGE\""},
                           {"pssUnits", "\"W\""},
                           {"pssUnitsFactor", "\"1000.0\""}}),
        describedVariable({{"Name", "\"RAW\""}, {"Address", "1"}}),
        describedVariable({{"Name", "\"PULSES3\""},
                           {"Family", "\"COUNTER\""},
                           {"Cardinal", "3"},
                           {"Type", "\"UINT32\""},
                           {"NumReg", "2"},
                           {"Address", "2"},
                           {"titleIDS", "2002"},
                           {"forced", "\"YES\""},
                           {"sampleMode", "\"LAST\""}}),
        describedVariable({{"Name", "\"EAB\""},
                           {"Family", "\"ACTIVE_ENERGY\""},
                           {"sample", "\"BEGIN\""},
                           {"Balance", "\"GENERATED\""},
                           {"Tariff", "\"2\""},
                           {"Type", "\"INT32\""},
                           {"NumReg", "2"},
                           {"Address", "4"},
                           {"titleIDS", "3003"},
                           {"stdCode", "5"}}),
        describedVariable({{"Name", std::string("\"") + kLongName + "\""},
                           {"Family", "\"ACTIVE_ENERGY\""},
                           {"sample", "\"END\""},
                           {"Balance", "\"GENERATED\""},
                           {"Tariff", "\"2\""},
                           {"Type", "\"INT32\""},
                           {"NumReg", "2"},
                           {"Address", "6"},
                           {"titleIDS", "3003"}}),
        describedVariable({{"Name", "\"P1\""},
                           {"Family", "\"ACTIVE_POWER\""},
                           {"Phase", "\"L2\""},
                           {"ValueType", "\"INST\""},
                           {"Address", "8"}}),
        describedVariable({{"Name", "\"DO1\""},
                           {"Family", "\"DIGITAL_OUTPUT\""},
                           {"Cardinal", "1"},
                           {"Type", "\"BOOL\""},
                           {"Factor", "\"10\""},
                           {"Address", "9"},
                           {"titleIDS", "4004"},
                           {"forced", "\"YES\""}}),
    };
    // The seven entries share one block, so the refusal of the second "P1" happens among variables
    // of the same block.
    return descriptionJson(
        blockJson("\"firstRegister\": 0, \"NumReg\": 0, \"modbusInstructionId\": 3", vars));
}

// Each wide character becomes one char, which keeps the text intact only for ASCII, as the type
// names used here are. The length comes from wcslen(), so the pointer must not be null. The result
// serves as file name for a description as well as in failure messages.
std::string narrow(const wchar_t* text) {
    return std::string(text, text + std::wcslen(text));
}

// Driver descriptions and the log file under a host root of the test's own.
// Descriptions are cached for the whole process: every test that writes one
// for a driver type writes the same relay description.
// The makers are installed by the driver layer's registry of driver types,
// which is built here as at start-up.
class DriverVarsFactoryTest : public DriverJsonTest {
protected:
    // The base class prepares the host root and must do so before anything else in the fixture
    // runs. The value returned by modelRegistry() is not needed: the call is there for its effect,
    // since without the registry no maker is installed and the factory has no table to give for a
    // known name.
    void SetUp() override {
        DriverJsonTest::SetUp();
        modelRegistry();
    }
    // Writes the same description once for each described type, in a file named after the type,
    // for instance MODOR.json for L"MODOR". It has to be called before the first table of such a
    // type is asked for, because creating the table already reads the file.
    void describeRelays() {
        const std::string json = relayDescription();
        for (const wchar_t* type : kDescribedTypes)
            describe(narrow(type), json);
    }
};

// Runs first in the file, before any test has cached a description.
TEST_F(DriverVarsFactoryTest, DescribedTypesWithoutTheirFileFailWithTheMissingFileError) {
    // The later tests create these same types with success in the same process, so a failed read
    // must leave nothing behind in the cache. Moved below a test that calls describeRelays(), this
    // one would find the descriptions cached and see no exception.
    for (const wchar_t* type : kDescribedTypes) {
        // The type name is the only variable part of the message. The directory is given without
        // the host root the fixture works under, so the text is the same wherever the test runs.
        const std::string expected =
            "File '/usr/share/telvaro/driverJson/" + narrow(type) + ".json' is missing or bad formatted!";
        // Both functions must fail alike. The plain one fills nothing, so its exception shows that
        // the description is read while the table is created and not when its variables are. The
        // two have the same signature, which is what lets them stand in one list.
        for (auto create : {&createDriverVars, &createFilledDriverVars}) {
            try {
                // The unique_ptr frees a table that is built against expectation; the failure on
                // the next line is reached only then, because the expected exception leaves the
                // block from inside create().
                std::unique_ptr<XCDriverVars> table(create(type));
                ADD_FAILURE() << narrow(type) << " built a table without its description";
            } catch (const Domain::CoreExceptionNS::CoreException& e) {
                // The code is checked beside the text, since callers can tell errors apart by
                // number without reading the message.
                EXPECT_EQ(e.getCode(), 3) << narrow(type);
                // A std::string must not be made from a null pointer, so a missing message is
                // compared as empty text and gives an ordinary failure instead of a crash.
                EXPECT_EQ(std::string(e.getMessage() ? e.getMessage() : ""), expected);
            }
        }
    }
}

// Looks up the name of each row and compares the exact class of the table. Several names may lead
// to one class, as the five from RUMIN to RUMINTCP do, so a new alias needs a row of its own even
// when its class is already present.
TEST_F(DriverVarsFactoryTest, EveryDriverTypeNameGivesItsTableClass) {
    // Needed before the loop: MODOR, HUZIX, VAGAR, RSLINEGIMAN and RSLINETEZUX are among the rows,
    // and creating one of them without its file throws, which would end the test there.
    describeRelays();
    // The rows hold pointers because a type_info cannot be copied. The objects that typeid refers
    // to live until the program ends, so the pointers stay valid.
    const struct {
        const wchar_t* typeName;
        const std::type_info* table;
    } rows[] = {
        {L"GUSERS", &typeid(XCDriverVarsVirtualGUSERS)},
        {L"XMLGATEWAY", &typeid(XCDriverVarsEngineXmlGateway)},
        {L"MOBILETV", &typeid(XCDriverVarsVirtualMobileTV)},
        {L"MOTOSCHARGERENGINE", &typeid(XCDriverVarsVirtualMotosChargerEngine)},
        {L"REMOTECHARGEPOINT", &typeid(XCDriverVarsVirtualRemoteChargePoint)},
        {L"MEKESENGINE", &typeid(XCDriverVarsVirtualMEKESEngine)},
        {L"MEKESENGINEOMBU", &typeid(XCDriverVarsVirtualMEKESEngineOmbu)},
        {L"JUBEXENGINE", &typeid(XCDriverVarsVirtualJUBEXEngine)},
        {L"JUBEXMINIENGINE", &typeid(XCDriverVarsVirtualJubexMiniEngine)},
        {L"JUBEXMINIEMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceJubexMini)},
        {L"GOJOSCPPEMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceGOJOSCPP)},
        {L"GOJOSEMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceGOJOS)},
        {L"GOJOSEMBEDDED_3G", &typeid(XCDriverVarsEmbeddedDeviceGOJOS)},
        {L"GOJOSLINEEMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceGOJOSLINE)},
        {L"KAROLEMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceKAROL)},
        {L"KAROLVEMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceKAROLV)},
        {L"KAROL", &typeid(XCDriverVarsEngineKAROL)},
        {L"GOJOS", &typeid(XCDriverVarsEngineGOJOS)},
        {L"GOJOS_3G", &typeid(XCDriverVarsEngineGOJOS)},
        {L"GOJOSCPP", &typeid(XCDriverVarsEngineGOJOSCPP)},
        {L"GOJOSLINE", &typeid(XCDriverVarsEngineGOJOSLINE)},
        {L"TVS7000", &typeid(XCDriverVarsEngineTVS)},
        {L"TELVARO", &typeid(XCDriverVarsEngineTVS)},
        {L"MAMON", &typeid(XCDriverVarsDeviceMAMON)},
        {L"JOFOR", &typeid(XCDriverVarsDeviceJOFOR)},
        {L"JOFORTCP", &typeid(XCDriverVarsDeviceJOFOR)},
        {L"BARCODEREADER", &typeid(XCDriverVarsBARCODEREADER)},
        {L"VK", &typeid(XCDriverVarsDeviceVK)},
        {L"GASOL", &typeid(XCDriverVarsDeviceGASOL)},
        {L"RALON", &typeid(XCDriverVarsDeviceRALON)},
        {L"MODOR", &typeid(XCDriverVarsDeviceHUZIX_MODOR)},
        {L"HUZIX", &typeid(XCDriverVarsDeviceHUZIX_MODOR)},
        {L"TITO", &typeid(XCDriverVarsDeviceTITO)},
        {L"MEKES", &typeid(XCDriverVarsDeviceMEKES)},
        {L"JUBEX", &typeid(XCDriverVarsDeviceJUBEX)},
        {L"BAGIK", &typeid(XCDriverVarsDeviceBAGIK)},
        {L"NALAS", &typeid(XCDriverVarsDeviceNALAS)},
        {L"KODAX", &typeid(XCDriverVarsDeviceKODAX)},
        {L"VAGAR", &typeid(XCDriverVarsDeviceVAGAR)},
        {L"RITAL", &typeid(XCDriverVarsDeviceSUKUS)},
        {L"BINAN", &typeid(XCDriverVarsDeviceSUKUS)},
        {L"JIHUK", &typeid(XCDriverVarsDeviceSUKUS)},
        {L"FUZA", &typeid(XCDriverVarsDeviceSUKUS)},
        {L"LUPUD", &typeid(XCDriverVarsDeviceSUKUS)},
        {L"CHADEMO", &typeid(XCDriverVarsDeviceCHADEMODBL)},
        {L"CHADEMODBL", &typeid(XCDriverVarsDeviceCHADEMODBL)},
        {L"CHADEMOMIX", &typeid(XCDriverVarsDeviceCHADEMODBL)},
        {L"ZELLAMP", &typeid(XCDriverVarsDeviceZelLamp)},
        {L"ZELLAMPMANAGER", &typeid(XCDriverVarsDeviceZelLampManager)},
        {L"KOVU", &typeid(XCDriverVarsDeviceKOVU)},
        {L"KOVURS", &typeid(XCDriverVarsDeviceKOVU)},
        {L"KOVUTCP", &typeid(XCDriverVarsDeviceKOVU)},
        {L"HEMUN", &typeid(XCDriverVarsDeviceHEMUN)},
        {L"HEMUNRS", &typeid(XCDriverVarsDeviceHEMUN)},
        {L"HEMUNTCP", &typeid(XCDriverVarsDeviceHEMUN)},
        {L"ZESUL", &typeid(XCDriverVarsDeviceHEMUN)},
        {L"ZESULRS", &typeid(XCDriverVarsDeviceHEMUN)},
        {L"ZESULTCP", &typeid(XCDriverVarsDeviceHEMUN)},
        {L"REJES", &typeid(XCDriverVarsDeviceREJES)},
        {L"DUFUR", &typeid(XCDriverVarsDeviceDUFUR)},
        {L"GF", &typeid(XCDriverVarsDeviceGF)},
        {L"BOKOS", &typeid(XCDriverVarsDeviceBOKOS)},
        {L"VEBOX", &typeid(XCDriverVarsDeviceVEBOX)},
        {L"ROPOD", &typeid(XCDriverVarsDeviceROPOD)},
        {L"BABA", &typeid(XCDriverVarsDeviceBABA)},
        {L"BABATCP", &typeid(XCDriverVarsDeviceBABA)},
        {L"FIJUK", &typeid(XCDriverVarsDeviceFIJUK)},
        {L"FIJUKTCP", &typeid(XCDriverVarsDeviceFIJUK)},
        {L"GOZU", &typeid(XCDriverVarsDeviceFIJUK)},
        {L"LIDUX", &typeid(XCDriverVarsDeviceNULUS)},
        {L"LIDUXCONTAINER", &typeid(XCDriverVarsDeviceNULUS)},
        {L"NULUS", &typeid(XCDriverVarsDeviceNULUS)},
        {L"NULUSCONTAINER", &typeid(XCDriverVarsDeviceNULUS)},
        {L"MOROD", &typeid(XCDriverVarsDeviceMOROD)},
        {L"VUGUR", &typeid(XCDriverVarsDeviceVUGUR)},
        {L"VUGURCONTAINER", &typeid(XCDriverVarsDeviceVUGUR)},
        {L"VUGURTCP", &typeid(XCDriverVarsDeviceVUGUR)},
        {L"DENUN", &typeid(XCDriverVarsDeviceVUGUR)},
        {L"DENUNCONTAINER", &typeid(XCDriverVarsDeviceVUGUR)},
        {L"DENUNTCP", &typeid(XCDriverVarsDeviceVUGUR)},
        {L"TOLOS", &typeid(XCDriverVarsDeviceTOLOS)},
        {L"BATOL", &typeid(XCDriverVarsDeviceBATOL)},
        {L"REDOX", &typeid(XCDriverVarsDeviceREDOX)},
        {L"FOGOREMBEDDED", &typeid(XCDriverVarsEmbeddedDeviceFOGOR)},
        {L"DILIS", &typeid(XCDriverVarsDeviceDILIS)},
        {L"ZADIX", &typeid(XCDriverVarsDeviceZADIX)},
        {L"ZADIXTCP", &typeid(XCDriverVarsDeviceZADIX)},
        {L"PAJIK", &typeid(XCDriverVarsDevicePAJIK)},
        {L"HURUD", &typeid(XCDriverVarsDeviceMunin)},
        {L"KIGIR", &typeid(XCDriverVarsDeviceFUDEX)},
        {L"KIGIRTCP", &typeid(XCDriverVarsDeviceFUDEX)},
        {L"BERED", &typeid(XCDriverVarsDeviceFUDEX)},
        {L"FUDEX", &typeid(XCDriverVarsDeviceFUDEX)},
        {L"LIZO", &typeid(XCDriverVarsDeviceGUTIL)},
        {L"TUJEK", &typeid(XCDriverVarsDeviceTUJEK)},
        {L"REZI", &typeid(XCDriverVarsDeviceTUJEK)},
        {L"JELES", &typeid(XCDriverVarsDeviceLOTEL)},
        {L"LOTEL", &typeid(XCDriverVarsDeviceLOTEL)},
        {L"PEGER", &typeid(XCDriverVarsDevicePEGER)},
        {L"TAHIK", &typeid(XCDriverVarsDeviceTAHIK)},
        {L"TAHIKCPP", &typeid(XCDriverVarsDeviceTAHIKCPP)},
        {L"HIKIS-224", &typeid(XCDriverVarsDeviceFABIXH)},
        {L"HIKIS-124", &typeid(XCDriverVarsDeviceFABIXO)},
        {L"HIKIS-324", &typeid(XCDriverVarsDeviceFABIXP)},
        {L"HIKIS-424", &typeid(XCDriverVarsDeviceFABIXU)},
        {L"DISPLAYJUBEX", &typeid(XCDriverVarsDeviceDISPLAYJUBEX)},
        {L"DISPLAYJUBEXMINI", &typeid(XCDriverVarsDeviceDISPLAYJubexMini)},
        {L"NP", &typeid(XCDriverVarsDeviceNP)},
        {L"NP_VK", &typeid(XCDriverVarsDeviceNP)},
        {L"NP_VMS", &typeid(XCDriverVarsDeviceNP)},
        {L"NP_VMSF", &typeid(XCDriverVarsDeviceNP)},
        {L"NP_VMSP", &typeid(XCDriverVarsDeviceNP)},
        {L"BEDER", &typeid(XCDriverVarsDeviceNP)},
        {L"TOREL", &typeid(XCDriverVarsDeviceTOREL)},
        {L"HARLOWINVERTER", &typeid(XCDriverVarsDeviceHarlowInverter)},
        {L"GATEWAYLIDUX", &typeid(XCDriverVarsEngine)},
        {L"GATEWAYNULUS", &typeid(XCDriverVarsEngine)},
        {L"GATEWAYVUGUR", &typeid(XCDriverVarsEngine)},
        {L"GATEWAYDENUN", &typeid(XCDriverVarsEngine)},
        {L"GATEWAYFOGOR", &typeid(XCDriverVarsEngine)},
        {L"GIEC", &typeid(XCDriverVarsDeviceGIEC)},
        {L"GIECRS", &typeid(XCDriverVarsDeviceGIEC)},
        {L"GIECTCP", &typeid(XCDriverVarsDeviceGIEC)},
        {L"GMODBUS", &typeid(XCDriverVarsDeviceGMODBUS)},
        {L"GMODBUSfromVANTREL", &typeid(XCDriverVarsDeviceGMODBUS)},
        {L"FOLEN", &typeid(XCDriverVarsDeviceFOLEN)},
        {L"NOBAX", &typeid(XCDriverVarsDeviceNOBAX)},
        {L"SAKAS", &typeid(XCDriverVarsDeviceSAKAS)},
        {L"VISAL", &typeid(XCDriverVarsDeviceVISAL)},
        {L"VISALA", &typeid(XCDriverVarsDeviceVISALA)},
        {L"DAFAR", &typeid(XCDriverVarsTCPDeviceDAFAR)},
        {L"DAFARPLUS", &typeid(XCDriverVarsTCPDeviceDAFARPLUS)},
        {L"DAZIDIVERURU", &typeid(XCDriverVarsDeviceDISPLAY)},
        {L"LG", &typeid(XCDriverVarsDeviceLG)},
        {L"JATE", &typeid(XCDriverVarsDeviceJATE)},
        {L"POSEL", &typeid(XCDriverVarsDevicePOSEL)},
        {L"PANAD", &typeid(XCDriverVarsDevicePANAD)},
        {L"DIRAL", &typeid(XCDriverVarsDeviceDIRAL)},
        {L"DIRALDP", &typeid(XCDriverVarsDeviceDIRALDP)},
        {L"HADAR", &typeid(XCDriverVarsDeviceHADAR)},
        {L"KILAN", &typeid(XCDriverVarsDeviceKILAN)},
        {L"MUTA", &typeid(XCDriverVarsDeviceMUTA)},
        {L"OPCCLIENT", &typeid(XCDriverVarsOPCClient)},
        {L"JM", &typeid(XCDriverVarsDeviceJM)},
        {L"RIFUK", &typeid(XCDriverVarsTCPDeviceRIFUK)},
        {L"TUMUD", &typeid(XCDriverVarsDeviceTUMUD)},
        {L"RUMIN", &typeid(XCDriverVarsDeviceGEPED)},
        {L"RUMINGSM", &typeid(XCDriverVarsDeviceGEPED)},
        {L"RUMINGSM_REMOTE", &typeid(XCDriverVarsDeviceGEPED)},
        {L"RUMINRS", &typeid(XCDriverVarsDeviceGEPED)},
        {L"RUMINTCP", &typeid(XCDriverVarsDeviceGEPED)},
        {L"VEVI", &typeid(XCDriverVarsDeviceGEPED)},
        {L"VEVIGSM", &typeid(XCDriverVarsDeviceGEPED)},
        {L"VEVIGSM_REMOTE", &typeid(XCDriverVarsDeviceGEPED)},
        {L"VEVIRS", &typeid(XCDriverVarsDeviceGEPED)},
        {L"VEVITCP", &typeid(XCDriverVarsDeviceGEPED)},
        {L"BUHEK", &typeid(XCDriverVarsDeviceSGEGEPED)},
        {L"BUHEKTCP", &typeid(XCDriverVarsDeviceSGEGEPED)},
        {L"GEPEDEOLICO", &typeid(XCDriverVarsTCPDeviceGEPEDEolico)},
        {L"BEVUX", &typeid(XCDriverVarsDeviceBevux)},
        {L"LIJIS", &typeid(XCDriverVarsDeviceLIJIS)},
        {L"NURIL", &typeid(XCDriverVarsDeviceNURIL)},
        {L"RSLINEGIMAN", &typeid(XCDriverVarsRSLineModuleGIMAN)},
        {L"RSLINEPUNUD", &typeid(XCDriverVarsRSLineModulePUNUD)},
        {L"RSLINETEZUX", &typeid(XCDriverVarsRSLineModuleTEZUX)},
        {L"JEPUL", &typeid(XCDriverVarsDeviceJEPUL)},
        {L"ZB", &typeid(XCDriverVarsDeviceZB)},
        {L"DK", &typeid(XCDriverVarsDeviceDK)},
        {L"LUBUR", &typeid(XCDriverVarsDeviceLUBUR)},
        {L"KF", &typeid(XCDriverVarsDeviceKF)},
        {L"TAGREADER", &typeid(XCDriverVarsDeviceTAGREADER)},
        {L"SOSUALARM", &typeid(XCDriverVarsTCPDeviceSOSUALARM)},
        {L"DOMOD", &typeid(XCDriverVarsDeviceDOMOD)},
        {L"ZEFOK", &typeid(XCDriverVarsDeviceZEFOK)},
        {L"VONOD", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODMONO", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODTRI", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODMAX", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODMAX2S", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODMAX3S", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODBOX", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"VONODBOXTRI", &typeid(XCDriverVarsTCPDeviceVONOD)},
        {L"ZM", &typeid(XCDriverVarsDeviceZM)},
        {L"ZMS", &typeid(XCDriverVarsDeviceZMs)},
        {L"R$PKC", &typeid(XCDriverVarsVirtualParkingCounter)},
        {L"R$CAL", &typeid(XCDriverVarsVirtualCalculatedVariables)},
        {L"R$EVE", &typeid(XCDriverVarsVirtualEventsVariables)},
        {L"R$SYS", &typeid(XCDriverVarsVirtualSystemVariables)},
        {L"R$DISC", &typeid(XCDriverVarsVirtualDiscriminator)},
        {L"R$ZONE", &typeid(XCDriverVarsVirtualZone)},
    };
    // The order of the rows has no influence: each table is created, checked and destroyed within
    // its own turn.
    for (const auto& row : rows) {
        std::unique_ptr<XCDriverVars> table(createDriverVars(row.typeName));
        // An assertion and not an expectation, because the next line dereferences the pointer. The
        // first name without a table therefore ends the whole test and the rows after it are not
        // tried.
        ASSERT_NE(table, nullptr) << narrow(row.typeName);
        // typeid has to be given the object and not the smart pointer: applied to a reference to a
        // polymorphic object it yields the class the factory really made, where the pointer would
        // only yield its own type.
        const XCDriverVars& created = *table;
        // The match is exact. A table of a class derived from the expected one fails here,
        // although a dynamic_cast to the expected class would accept it. This matters for names
        // like GATEWAYLIDUX, which must give XCDriverVarsEngine itself and none of the more
        // special engine tables. The objects are compared with ==, since two type_info objects for
        // one class need not share an address.
        EXPECT_TRUE(typeid(created) == *row.table)
            << narrow(row.typeName) << " gives " << typeid(created).name() << ", not " << row.table->name();
        // Created empty.
        EXPECT_EQ(table->variableCount(), 0u) << narrow(row.typeName);
    }

    // These five names share one class, so the check by class above cannot tell them apart. The
    // factory also has to hand over a variant number, which runs from 0 to 4 in this order:
    // L"JIHUK", for example, must give a table whose getVariant() is 2.
    const struct {
        const wchar_t* typeName;
        int32_t variant;
    } variants[] = {{L"RITAL", 0}, {L"BINAN", 1}, {L"JIHUK", 2}, {L"FUZA", 3}, {L"LUPUD", 4}};
    for (const auto& v : variants) {
        std::unique_ptr<XCDriverVars> table(createDriverVars(v.typeName));
        // The cast pointer owns nothing; the table stays with the unique_ptr, which has to outlive
        // it. A null result covers both failures at once, a name without a table and a table of
        // another class, because casting a null pointer gives null again.
        auto* sukus = dynamic_cast<XCDriverVarsDeviceSUKUS*>(table.get());
        ASSERT_NE(sukus, nullptr) << narrow(v.typeName);
        EXPECT_EQ(sukus->getVariant(), v.variant) << narrow(v.typeName);
    }

    // Names are matched exactly, case included.
    for (const wchar_t* unknown :
         {L"", L"baba", L"Baba", L"BABA ", L" BABA", L"BABAX", L"gmodbus", L"GMODBUSFROMVANTREL", L"r$cal",
          L"R$", L"HIKIS-2240", L"modor", L"XCDriverVars"}) {
        // An unknown name is answered with null and no exception, unlike a described type whose
        // file is missing. The list covers near misses: L"BABAX" and L"HIKIS-2240" extend known
        // names, L"R$" is only the start of some, the blanks before and after BABA are not
        // trimmed, and L"GMODBUSFROMVANTREL" differs from a known name just by the case of "from".
        EXPECT_EQ(createDriverVars(unknown), nullptr) << narrow(unknown);
        // The filling function has to notice the null before it fills, since there is no table
        // whose variables it could create.
        EXPECT_EQ(createFilledDriverVars(unknown), nullptr) << narrow(unknown);
    }
    // A null pointer counts as one more unknown name, so it must be caught before the text is
    // compared with the known ones.
    EXPECT_EQ(createDriverVars(nullptr), nullptr);
}

// A type belongs in this list as long as its fill adds nothing to the standard variables. Once a
// table gets a variable of its own, its name has to leave the list.
TEST_F(DriverVarsFactoryTest, TablesWithoutVariablesOfTheirOwnHoldTheStandardOnes) {
    // The order counts as well as the names: namesOf() is compared with this vector element by
    // element, so the same four in another order would fail.
    const std::vector<std::wstring> standard = {L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"};
    for (const wchar_t* type : {L"XMLGATEWAY",
                                L"MOBILETV",
                                L"MOTOSCHARGERENGINE",
                                L"REMOTECHARGEPOINT",
                                L"MEKESENGINE",
                                L"MEKESENGINEOMBU",
                                L"JUBEXENGINE",
                                L"JUBEXMINIENGINE",
                                L"JUBEXMINIEMBEDDED",
                                L"GOJOSCPPEMBEDDED",
                                L"GOJOSLINEEMBEDDED",
                                L"KAROLEMBEDDED",
                                L"KAROLVEMBEDDED",
                                L"KAROL",
                                L"GOJOS",
                                L"GOJOS_3G",
                                L"GOJOSCPP",
                                L"GOJOSLINE",
                                L"TVS7000",
                                L"TELVARO",
                                L"BARCODEREADER",
                                L"VK",
                                L"JUBEX",
                                L"CHADEMO",
                                L"CHADEMODBL",
                                L"CHADEMOMIX",
                                L"ZELLAMP",
                                L"ZELLAMPMANAGER",
                                L"REJES",
                                L"DUFUR",
                                L"GF",
                                L"LIDUX",
                                L"LIDUXCONTAINER",
                                L"NULUS",
                                L"NULUSCONTAINER",
                                L"VUGUR",
                                L"VUGURCONTAINER",
                                L"VUGURTCP",
                                L"DENUN",
                                L"DENUNCONTAINER",
                                L"DENUNTCP",
                                L"FOGOREMBEDDED",
                                L"PAJIK",
                                L"JELES",
                                L"LOTEL",
                                L"PEGER",
                                L"DISPLAYJUBEX",
                                L"DISPLAYJUBEXMINI",
                                L"NP",
                                L"NP_VK",
                                L"NP_VMS",
                                L"NP_VMSF",
                                L"NP_VMSP",
                                L"BEDER",
                                L"HARLOWINVERTER",
                                L"GATEWAYLIDUX",
                                L"GATEWAYNULUS",
                                L"GATEWAYVUGUR",
                                L"GATEWAYDENUN",
                                L"GATEWAYFOGOR",
                                L"DAFAR",
                                L"DAZIDIVERURU",
                                L"DIRAL",
                                L"DIRALDP",
                                L"HADAR",
                                L"KILAN",
                                L"MUTA",
                                L"OPCCLIENT",
                                L"JM",
                                L"RIFUK",
                                L"BUHEK",
                                L"BUHEKTCP",
                                L"JEPUL",
                                L"ZB",
                                L"DK",
                                L"LUBUR",
                                L"KF",
                                L"ZMS",
                                L"R$PKC"}) {
        // Already filled by the factory, so the call of createVariables() further down is the
        // second fill of the same table.
        std::unique_ptr<XCDriverVars> table(createFilledDriverVars(type));
        ASSERT_NE(table, nullptr) << narrow(type);
        // Compared before the second fill too, so a failure tells whether the first fill or the
        // repetition spoiled the table.
        EXPECT_EQ(namesOf(*table), standard) << narrow(type);
        // A second fill changes nothing.
        EXPECT_TRUE(table->createVariables());
        // Had the fill added the standard variables again, the vector would now hold eight names
        // instead of four.
        EXPECT_EQ(namesOf(*table), standard) << narrow(type);
    }
}

// Follows the relay description through the whole way from JSON to table rows: which entries
// become variables, how each key shows up in a row, what is logged for a refused one, and what is
// left after a rebuild.
TEST_F(DriverVarsFactoryTest, ADescribedTableHoldsTheDescribedVariables) {
    describeRelays();
    // VAGAR is examined in detail; the two RSLINE types are compared with it by name at the end of
    // the test.
    std::unique_ptr<XCDriverVars> table(createFilledDriverVars(L"VAGAR"));
    ASSERT_NE(table, nullptr);
    const XCDriverVars& created = *table;
    ASSERT_TRUE(typeid(created) == typeid(XCDriverVarsDeviceVAGAR));

    // Takes the first 31 of the 40 characters, the length at which the table cuts a name.
    const std::string longName(kLongName, 31);
    // The arguments that are not zero come from the description: the flag 1 that each of these
    // codes has, 1 for the value type "INST", 1 for phase "L1" and 7 at the end for the family
    // "ACTIVE_POWER". A key left at "NONE" contributes 0.
    const uint32_t power = packVariableCode(1, 1, 1, 0, 0, 0, 0, 0, 7);
    // The cardinal is the argument before the family, here 3, with 43 for "COUNTER". The output
    // further down has 1 and 42 in the same places.
    const uint32_t pulses = packVariableCode(1, 0, 0, 0, 0, 0, 0, 3, 43);
    // The begin and end readings agree in family, tariff and balance, and differ only in the
    // seventh argument, 1 for "BEGIN" and 2 for "END". That one difference gives them separate
    // codes, so both can stand in one table.
    const uint32_t begin = packVariableCode(1, 0, 0, 2, 0, 1, 1, 0, 20);
    const uint32_t end = packVariableCode(1, 0, 0, 2, 0, 1, 2, 0, 20);
    const uint32_t output = packVariableCode(1, 0, 0, 0, 0, 0, 0, 1, 42);
    // Fixes the place of the cardinal inside the packed number: the mask 0xFE00 covers bits 9 to
    // 15, and 3 shifted left by 9 is 0x600. Seven bits leave room for cardinals up to 127.
    EXPECT_EQ(pulses & 0xFE00u, 3u << 9);

    // One row for each entry that must become a variable. Keys the description leaves out are
    // expected as 0, as with the unit and the decimals of all rows but "P1".
    const struct {
        std::string name;
        uint32_t code;
        // For "P1" the sample mode "AVERAGE" gives aggregation 3 and "W" gives unit 4. The units
        // factor is kept as a power of ten, so "1000.0" becomes 3. "UINT32" is read as an unsigned
        // and "INT32" as a signed integer, while "BOOL" gives a BYTE, even though the output is
        // described with a factor of 10.
        int32_t type, aggregation, unit, unitsFactor, decimals;
        bool stored;
        // The store code is the described stdCode, 101 for "P1" and 5 for "EAB". The second shows
        // that a stdCode is enough to have a variable stored: its stdType is "NONE", and it still
        // gets a store type.
        int32_t storeType, storeCode;
        // Flags 2 and 4 are set in every row. In this table 3 goes with "forced" being "YES", as
        // for the counter and the output, and 5 and 6 go with the stored variables "P1" and "EAB".
        // The end reading is neither forceable nor stored and has just 2 and 4.
        std::vector<int> flags;
        // The title number is padded to five digits, so 1001 becomes IDS_01001. A variable with a
        // cardinal has it added as a parameter, 3 for "PULSES3". The two energy readings have the
        // same title, 3003, and are told apart by a second text identifier after a blank.
        std::string description;
    } expected[] = {
        {"P1",
         power,
         XCVSValue::TypeDOUBLE,
         3,
         4,
         3,
         1,
         true,
         0x7000,
         101,
         {2, 4, 5, 6},
         "<textId>IDS_01001</textId>"},
        // A counter described with "LAST" reads a running total: DIFFERENTIAL.
        {"PULSES3",
         pulses,
         XCVSValue::TypeUINT,
         8,
         0,
         0,
         0,
         false,
         0,
         0,
         {2, 3, 4},
         "<textParams><textId>IDS_02002</textId><paramInteger>3</paramInteger></textParams>"},
        {"EAB",
         begin,
         XCVSValue::TypeINT,
         0,
         0,
         0,
         0,
         true,
         0xc000,
         5,
         {2, 4, 5, 6},
         "<textId>IDS_03003</textId><textStr> </textStr><textId>IDS_34452</textId>"},
        {longName,
         end,
         XCVSValue::TypeINT,
         0,
         0,
         0,
         0,
         false,
         0,
         0,
         {2, 4},
         "<textId>IDS_03003</textId><textStr> </textStr><textId>IDS_34453</textId>"},
        {"DO1",
         output,
         XCVSValue::TypeBYTE,
         0,
         0,
         0,
         0,
         false,
         0,
         0,
         {2, 3, 4},
         "<textParams><textId>IDS_04004</textId><paramInteger>1</paramInteger></textParams>"},
    };
    // Rows are looked up by name, so their place in the table does not matter here. Two rows of
    // one name would fall into a single entry, which is why the rows are counted again without the
    // map after the rebuild.
    std::map<std::wstring, VariableRow> rows;
    for (const VariableRow& row : rowsOf(*table))
        rows[row.name] = row;
    // The standard variables and the five described ones: neither the
    // register without family nor the second "P1" became a variable.
    EXPECT_EQ(rows.size(), 4u + 5u);
    // Expectations are used for the single fields, so one wrong field does not hide the others of
    // the same row.
    for (const auto& e : expected) {
        // Adds the variable's name to each failure reported in this turn; the field checks below
        // do not print it themselves.
        SCOPED_TRACE(e.name);
        // Has to come before the lookup on the next line: operator[] would insert an empty row for
        // a missing name, and a string of misleading field failures would follow.
        ASSERT_EQ(rows.count(wide(e.name)), 1u);
        const VariableRow& r = rows[wide(e.name)];
        EXPECT_EQ(r.code, e.code);
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.aggregation, e.aggregation);
        EXPECT_EQ(r.unit, e.unit);
        EXPECT_EQ(r.unitsFactor, e.unitsFactor);
        EXPECT_EQ(r.decimals, e.decimals);
        // The display format is the value's own, made explicit.
        EXPECT_EQ(r.displayUnitsFactor, e.unitsFactor);
        // Nothing in the description sets a display format, so "P1" must show the factor 3 and the
        // one decimal of its value.
        EXPECT_EQ(r.displayDecimals, e.decimals);
        EXPECT_EQ(r.flags, e.flags);
        EXPECT_EQ(r.description, e.description);
        // The store fields are compared only for the rows marked as stored. In the other rows the
        // zeros for store type and store code are not checked: such a variable may even report
        // itself as stored, provided that its code is negative.
        if (e.stored) {
            EXPECT_TRUE(r.stored);
            EXPECT_EQ(r.storeType, e.storeType);
            EXPECT_EQ(r.storeCode, e.storeCode);
        } else if (r.stored) {
            EXPECT_LT(r.storeCode, 0) << "a variable without store code is in no column";
        }
    }
    // The code of the second "P1", equal to the first one but for phase 2 in place of 1. The code
    // is therefore still free, and it is the name that makes the table refuse the variable. The
    // cast is needed because the log shows codes as signed numbers: a code with its top bit set
    // would otherwise be searched for as a large positive one.
    const int32_t refused = static_cast<int32_t>(packVariableCode(1, 1, 2, 0, 0, 0, 0, 0, 7));
    // The refusal does not make the fill fail, as the table was returned with its other variables;
    // the log is the only place where it can be seen. The message is matched word for word, code
    // and name included.
    EXPECT_NE(logText().find("Variable '" + std::to_string(refused) + "'-'P1' could not been added!"),
              std::string::npos)
        << logText();

    // A rebuild keeps the described variables; every described type's table
    // takes them (the relays' tables name theirs by channel).
    EXPECT_TRUE(table->rebuild());
    // Counts the list itself and not a map, so a variable added twice by the rebuild would show:
    // four standard and five described variables make nine.
    EXPECT_EQ(rowsOf(*table).size(), 9u);
    // Equal vectors mean the same names in the same order, the cut name included. VAGAR is
    // compared too, with a table that was filled once and never rebuilt.
    for (const wchar_t* type : {L"VAGAR", L"RSLINEGIMAN", L"RSLINETEZUX"}) {
        std::unique_ptr<XCDriverVars> other(createFilledDriverVars(type));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(namesOf(*other), namesOf(*table)) << narrow(type);
    }
}

// Constructs the tables directly from records, with no type name and no file involved, to show
// what each stage refuses: the constructor a record that is not loaded, the fill a variable it
// cannot convert.
TEST_F(DriverVarsFactoryTest, DescribedTablesNeedALoadedRecord) {
    // Left as constructed, without driver name and without blocks. The records further down get a
    // name and one block, which is enough for the constructor to accept them.
    DriverConfigRecord notLoaded;
    // Turns the outcome of a constructor into one text, so a single comparison checks the class of
    // the exception and its message. The prefix names the class, "core:" or "runtime:", and a
    // constructor that throws nothing gives "none". An exception of another kind is not caught
    // here and fails the test.
    const auto coreMessage = [](const std::function<void()>& build) -> std::string {
        try {
            build();
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            // With a null message only the prefix is left, which matches none of the expected
            // texts.
            return std::string("core:") + (e.getMessage() ? e.getMessage() : "");
        } catch (const StdRuntimeException& e) {
            return std::string("runtime:") + e.what();
        }
        return "none";
    };
    // The exception comes from the constructor, so no table ever exists and nothing has to be
    // filled for the error to show.
    EXPECT_EQ(coreMessage([&] { XCDriverVarsDeviceVAGAR t(notLoaded); }), "core:Not loaded configuration!");
    EXPECT_EQ(coreMessage([&] { XCDriverVarsRSLineModuleGIMAN t(notLoaded); }),
              "core:Not loaded configuration!");
    EXPECT_EQ(coreMessage([&] { XCDriverVarsRSLineModuleTEZUX t(notLoaded); }),
              "core:Not loaded configuration!");
    // The relay table answers the same record with another exception class and a text of its own.
    // Code that builds described tables directly has to be ready for both.
    EXPECT_EQ(coreMessage([&] { XCDriverVarsDeviceHUZIX_MODOR t(notLoaded); }),
              "runtime:Json configuration empty");

    // A loaded record without variables gives the standard variables and a
    // message naming the table.
    DriverConfigRecord empty;
    // The name and a single block without variables make up the smallest record used here that
    // counts as loaded. The block is also needed later on, where the copy of this record gets its
    // variable in block 0.
    empty.driverName = "EMPTY";
    empty.modbusBlocks.resize(1);
    XCDriverVarsDeviceVAGAR table(empty);
    // Having no variables is not an error: the fill reports success and leaves only a message in
    // the log.
    EXPECT_TRUE(table.createVariables());
    EXPECT_EQ(namesOf(table), (std::vector<std::wstring>{L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"}));
    // The caller in the message is the class of the table and not the driver name "EMPTY" from the
    // record.
    EXPECT_NE(logText().find(
                  "No variables in the JSON configuration received for caller 'XCDriverVarsDeviceVAGAR'..."),
              std::string::npos)
        << logText();

    // A register type outside the known ones stops the fill.
    DriverConfigRecord bad = empty;
    // Only the data type of this variable is meant to be unacceptable. The name, the family and
    // the code flag are filled in so that the fill does not pass it over before it reaches the
    // type, as it passes over an entry without family such as "RAW".
    DriverConfigVariable v;
    v.name = "X";
    v.family = 1;
    v.codeFlag = 1;
    v.dataType = 8;
    // The vector stores a copy, so a later change to v would not reach the record. Block 0 exists
    // because the record was copied from one with its blocks already resized to 1.
    bad.modbusBlocks[0].variables.push_back(v);
    // Stands outside the EXPECT_THROW on purpose of order: the constructor must accept the record,
    // since the data type is converted only when the variables are created. An exception thrown
    // already here would fail the test.
    XCDriverVarsRSLineModuleTEZUX badTable(bad);
    EXPECT_THROW(badTable.createVariables(), Domain::CoreExceptionNS::CoreException);
}

// A line table has one variable beyond the standard ones, PTIME with code 0. The test checks its
// fields, its return after a rebuild, and that it gives way to a variable that holds code 0
// already.
TEST(DriverVarsConnection, ALineTableHasItsPollingTimeUnlessCodeZeroIsTaken) {
    XCDriverVarsConnection line;
    ASSERT_TRUE(line.createVariables());
    // A copy of the rows as they are after the first fill; the rebuild further down does not alter
    // it.
    const std::vector<VariableRow> rows = rowsOf(line);
    // Asserted before the first row is used below: it proves that there is a row 0 and that it is
    // PTIME.
    ASSERT_EQ(namesOf(line),
              (std::vector<std::wstring>{L"PTIME", L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"}));
    const VariableRow& p = rows[0];
    EXPECT_EQ(p.code, 0u);
    EXPECT_EQ(p.type, XCVSValue::TypeUINT);
    EXPECT_EQ(p.aggregation, 7);
    EXPECT_EQ(p.unit, 16);
    // The factor is a power of ten, as in the relay table where "1000.0" gives 3, so -3 stands for
    // 0.001. The display factor is 0, that is 1: the value is held in thousandths and shown in
    // whole units, without decimals. A described variable differs here, as its display format
    // repeats that of the value.
    EXPECT_EQ(p.unitsFactor, -3);
    EXPECT_EQ(p.decimals, 0);
    EXPECT_EQ(p.displayUnitsFactor, 0);
    EXPECT_EQ(p.displayDecimals, 0);
    // The same two flags as a described variable that is neither forceable nor stored.
    EXPECT_EQ(p.flags, (std::vector<int>{2, 4}));
    EXPECT_FALSE(p.stored);
    EXPECT_EQ(p.description, "<textStr>Pooling time</textStr>");

    // A rebuild keeps only NAME and DESCRIPTION, and PTIME comes back.
    ASSERT_TRUE(line.rebuild());
    // Checks the place as well as the presence: PTIME is first again, although NAME and
    // DESCRIPTION were in the table before it was added back.
    EXPECT_EQ(namesOf(line).front(), L"PTIME");

    // Code 0 taken by another variable: no PTIME.
    XCDriverVarsConnection other;
    // Has to be added before createVariables(), while code 0 is still free; afterwards PTIME would
    // hold it. The fill must then leave the variable that is there alone and still report success.
    ASSERT_NE(
        other.addVariable(0, L"OWN", "own", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, XCDriverVars::kNotStored, -1),
        nullptr);
    ASSERT_TRUE(other.createVariables());
    // OWN stands where PTIME would be, and the four standard variables follow as usual, so only
    // PTIME is left out.
    EXPECT_EQ(namesOf(other),
              (std::vector<std::wstring>{L"OWN", L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"}));
}

} // namespace
