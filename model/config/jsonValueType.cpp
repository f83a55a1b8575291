#include "model/config/jsonValueType.h"

#include "foundation/sys/CoreException.h"
#include "model/values/XCVSValue.h"

int32_t jsonValueType(int32_t registerType, double factor) {
    int32_t type = 0;
    switch (registerType) {
    case 0: // INT16
    case 2: // INT32
    case 5: // INT64
        type = XCVSValue::TypeINT;
        break;
    case 1: // UINT16
    case 3: // UINT32
    case 6: // UINT64
        type = XCVSValue::TypeUINT;
        break;
    case 4: // FLOAT32
        type = XCVSValue::TypeDOUBLE;
        break;
    case 7: // BOOL
        return XCVSValue::TypeBYTE;
    default:
        throw Domain::CoreExceptionNS::CoreException(0);
    }
    return factor < 1.0 ? static_cast<int32_t>(XCVSValue::TypeDOUBLE) : type;
}
