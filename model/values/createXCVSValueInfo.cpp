/*
 * Maps an aggregation kind to a new object of the matching class; the kind only selects the class
 * and is not handed to the constructor. The other arguments go through unchanged and in the same
 * order for every class.
 */
#include "model/values/createXCVSValueInfo.h"

#include "model/values/XCVSValueInfoAVERAGE.h"
#include "model/values/XCVSValueInfoDIFFERENTIAL.h"
#include "model/values/XCVSValueInfoDISCRETE.h"
#include "model/values/XCVSValueInfoFIRST.h"
#include "model/values/XCVSValueInfoLAST.h"
#include "model/values/XCVSValueInfoMAX.h"
#include "model/values/XCVSValueInfoMAXDEMAND.h"
#include "model/values/XCVSValueInfoMIN.h"
#include "model/values/XCVSValueInfoPFAVERAGE.h"
#include "model/values/XCVSValueInfoPFMAX.h"
#include "model/values/XCVSValueInfoPFMIN.h"
#include "model/values/XCVSValueInfoSAMPLES.h"

XCVSValueInfo* createXCVSValueInfo(int32_t kind, int32_t t, int32_t unit, int32_t factor, int32_t decimals,
                                   const XCVSFlagSet& flags) {
    // The numbers are not contiguous: 3 gives XCVSValueInfoAVERAGE, but 4, 5 and 6 have no case
    // and give the base class, as does 131. A new kind without a case would get the base class
    // without any error.
    switch (kind) {
    case 1:
        return new XCVSValueInfoMAX(t, unit, factor, decimals, flags);
    case 2:
        return new XCVSValueInfoMIN(t, unit, factor, decimals, flags);
    case 3:
        return new XCVSValueInfoAVERAGE(t, unit, factor, decimals, flags);
    case 7:
        return new XCVSValueInfoLAST(t, unit, factor, decimals, flags);
    case 8:
        return new XCVSValueInfoDIFFERENTIAL(t, unit, factor, decimals, flags);
    case 9:
        return new XCVSValueInfoSAMPLES(t, unit, factor, decimals, flags);
    case 10:
        return new XCVSValueInfoDISCRETE(t, unit, factor, decimals, flags);
    case 11:
        return new XCVSValueInfoFIRST(t, unit, factor, decimals, flags);
    case 12:
        return new XCVSValueInfoMAXDEMAND(t, unit, factor, decimals, flags);
    case 132:
        return new XCVSValueInfoPFAVERAGE(t, unit, factor, decimals, flags);
    case 133:
        return new XCVSValueInfoPFMAX(t, unit, factor, decimals, flags);
    case 134:
        return new XCVSValueInfoPFMIN(t, unit, factor, decimals, flags);
    default:
        return new XCVSValueInfo(t, unit, factor, decimals, flags);
    }
}
