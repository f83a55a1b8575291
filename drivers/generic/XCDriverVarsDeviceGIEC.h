#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "GIEC", "GIECRS" and "GIECTCP" (generic protocol family):
// the standard variables, then the meter's integrated totals (codes 0..32), the thirty members
// (contracts 1..3, tariffs 1..9 and the total) of each closure family (codes 33..782), the
// billing-period dates, the closures marker, the contracted powers and their excesses (790..843),
// the meter clock (844..849) and the download control variables (850..855).
class XCDriverVarsDeviceGIEC : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kAE = 0,
        kCE4Q = 5,
        kRES2_Q = 32,
        kFirstFamilyCode = 33,
        kFamilyMembers = 30,
        kLastFamilyCode = 782,
        kDtBeginC1 = 783,
        kDtEndC1 = 786,
        kTCLW = 789,
        kFirstContractedPower = 790,
        kFirstExcess = 817,
        kYear = 844,
        kMonth = 845,
        kDay = 846,
        kHour = 847,
        kMinute = 848,
        kSecond = 849,
        kLastCurveDate = 850,
        kLastBillDate = 851,
        kNextCurveDate = 852,
        kNextBillDate = 853,
        kForceDownCurve = 854,
        kForceDownBill = 855
    };
    // Store codes of the family members: 3021 + 18 per member, plus the family's offset.
    static const int32_t kFirstMemberStoreCode = 3021;
    static const int32_t kMemberStoreStep = 18;

    XCDriverVarsDeviceGIEC();
    ~XCDriverVarsDeviceGIEC() override;

    bool createVariables() override;
    // The meter's variables carry no enumeration texts.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

    // The code of the contracted power of a contract (1..3) and tariff (1..9).
    static uint32_t contractedPowerCode(int contract, int tariff) {
        return kFirstContractedPower + 9 * static_cast<uint32_t>(contract - 1) +
               static_cast<uint32_t>(tariff - 1);
    }
};
