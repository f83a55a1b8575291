#pragma once

#include <vector>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 7: billing closings of an energy meter, one record per contract and
// tariff period. The comments give the keys under which a remote engine
// reports each field.
class XCValueComplexCLW : public XCValueComplex {
public:
    struct Closing {
        int32_t contract = 0;            // 1 to 3
        int32_t period = 0;              // 0 the total ("TOT"), 1 to 9
        int32_t activeAbsolute = 0;      // "AEABS"
        int32_t activeIncrement = 0;     // "AEINC"
        int32_t inductiveAbsolute = 0;   // "IEABS"
        int32_t inductiveIncrement = 0;  // "IEINC"
        int32_t capacitiveAbsolute = 0;  // "CEABS"
        int32_t capacitiveIncrement = 0; // "CEINC"
        int32_t maxDemand = 0;           // "MD"
        int32_t excess = 0;              // "EXC"
        int32_t reserve7 = 0;            // "RES7"
        int32_t reserve8 = 0;            // "RES8"
        int32_t activeQuality = 0;       // "AEQ"
        int32_t inductiveQuality = 0;    // "IEQ"
        int32_t capacitiveQuality = 0;   // "CEQ"
        int32_t reserve7Quality = 0;     // "RES7Q"
        int32_t reserve8Quality = 0;     // "RES8Q"
        int32_t maxDemandQuality = 0;    // "MDQ"
        int32_t excessQuality = 0;       // "EXCQ"
        XCDateTime maxDemandTime;        // "MDDT"
        XCDateTime periodEnd;            // "DT_ENDC1" to "DT_ENDC3" by contract

        // Every field takes part.
        bool operator==(const Closing& o) const;
    };

    XCValueComplexCLW();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexCLW* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexCLW& other);

    std::vector<Closing> closings;
};
