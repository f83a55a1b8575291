// JSON driver descriptions read into driver configuration records. A
// description may end in a record or in a CoreException; anything else
// (another exception, a crash, a hang) is a fault.
#include "model/config/DriverConfigRecord.h"
#include "model/config/DriverConfigFromJsonCreator.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initLogSystem(L"NONE", L"CONSOLE", nullptr);
    DriverConfigFromJsonCreator::setDriverTypeTable({{L"GMODBUS", 41}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    JsonDocument document;
    if (!document.parse(input.c_str()))
        return 0;
    for (bool mandatory : {false, true}) {
        try {
            DriverConfigFromJsonCreator creator(document, mandatory);
            creator.readDocument();
            DriverConfigRecord record = creator.getRecord();
            splitEnergyVariables(record);
            for (const DriverConfigModbusBlock& block : record.modbusBlocks)
                for (const DriverConfigVariable& variable : block.variables)
                    record.findVariableByCode(variable.variableCode());
        } catch (const Domain::CoreExceptionNS::CoreException&) {
        }
    }
    return 0;
}
