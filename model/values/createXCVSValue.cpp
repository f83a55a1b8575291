/*
 * Turns a type code into a new, default-constructed value object of the matching class. The object
 * comes from plain new, so the caller has to delete it.
 */
#include "model/values/XCVSValue.h"

#include "model/values/XCVSValueBYTE.h"
#include "model/values/XCVSValueCHAR.h"
#include "model/values/XCVSValueDATE.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueFLOAT.h"
#include "model/values/XCVSValueINT.h"
#include "model/values/XCVSValueLONG.h"
#include "model/values/XCVSValueUINT.h"
#include "model/values/XCVSValueULONG.h"
#include "model/values/XCVSValueWCHAR.h"
#include "model/values/XCVSValueWORD.h"

XCVSValue* createXCVSValue(int32_t typeCode) {
    switch (typeCode) {
    case XCVSValue::TypeLONG:
        return new XCVSValueLONG();
    case XCVSValue::TypeULONG:
        return new XCVSValueULONG();
    case XCVSValue::TypeBYTE:
        return new XCVSValueBYTE();
    case XCVSValue::TypeWORD:
        return new XCVSValueWORD();
    case XCVSValue::TypeINT:
        return new XCVSValueINT();
    case XCVSValue::TypeUINT:
        return new XCVSValueUINT();
    case XCVSValue::TypeFLOAT:
        return new XCVSValueFLOAT();
    case XCVSValue::TypeCHAR:
        return new XCVSValueCHAR();
    case XCVSValue::TypeWCHAR:
        return new XCVSValueWCHAR();
    case XCVSValue::TypeDATE:
        return new XCVSValueDATE();
    default:
        // Any code without a case above ends here, so an unknown code cannot be told from a double
        // by the result. A new type needs its own case, or its values become doubles.
        return new XCVSValueDOUBLE();
    }
}
