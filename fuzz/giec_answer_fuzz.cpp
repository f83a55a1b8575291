// Answers of the IEC 870-5-102 meter as the session hands them over (the
// frame as received, at most one frame buffer long): the first byte picks the
// reader, of the clock, the configuration, the contracted powers, the curve
// (one interval per answer or blocks) or a tariff closure. What a reader
// accepts must hold values in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/lines/XCIEC8705102Transaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 + static_cast<size_t>(XCIEC8705102Transaction::FRAME_SIZE))
        return 0;
    static std::unique_ptr<XCDriverDeviceGIEC> device(XCDriverDeviceGIEC::create());
    const int pick = data[0] % 6;
    // A copy of exactly the answer's length, so that any read past it is seen.
    std::vector<uint8_t> frame(data + 1, data + size);
    const uint8_t* a = frame.data();
    const int n = static_cast<int>(frame.size());
    switch (pick) {
    case 0: {
        double fields[6];
        if (XCDriverDeviceGIEC::parseClockAnswer(a, n, fields) &&
            (fields[0] < 2000 || fields[0] > 2127 || fields[1] > 15 || fields[2] > 31 || fields[3] > 31 ||
             fields[4] > 63 || fields[5] > 65))
            std::abort();
        break;
    }
    case 1: {
        GIECConfigurationAnswer answer;
        if (XCDriverDeviceGIEC::parseConfigurationAnswer(a, n, answer) && answer.version > 25.5)
            std::abort();
        break;
    }
    case 2: {
        std::vector<BillingContractedPower> powers;
        if (XCDriverDeviceGIEC::parseContractedPowersAnswer(a, n, powers)) {
            int position = 0;
            for (const BillingContractedPower& p : powers) {
                if (p.tariff < 1 || p.tariff > 9 || p.position <= position || 13 + 5 * p.position + 2 > n)
                    std::abort();
                position = p.position;
            }
        } else if (!powers.empty()) {
            std::abort();
        }
        break;
    }
    case 3:
    case 4: {
        std::vector<GIECCurveRecord> records;
        const bool one = pick == 3;
        const bool ok = XCDriverDeviceGIEC::parseCurveAnswer(a, n, one, *device, records);
        if (ok != (!one || n >= 68) || records.size() > static_cast<size_t>(one ? 1 : n / 46 + 1))
            std::abort();
        for (size_t i = 0; i < records.size(); ++i)
            if (!records[i].date.isValid() || (i > 0 && !(records[i - 1].date < records[i].date)))
                std::abort();
        break;
    }
    default: {
        GIECBillRecord record;
        if (XCDriverDeviceGIEC::parseBillAnswer(a, n, record, *device) &&
            (record.contract < 1 || record.contract > 3 || record.tariff > 9 || !record.beginDate.isValid() ||
             !record.endDate.isValid()))
            std::abort();
        break;
    }
    }
    return 0;
}
