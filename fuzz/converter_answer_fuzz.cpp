// Answers of the converters' set-up services: the first byte picks the
// reader. A FERUL get answer (the header values and the key=value texts,
// read only within the bytes received), or the set-up JSON of an HTTP
// converter. Whatever is read is written again as a "deviceCfg" document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drivers/lines/converters/XCFERUL.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "foundation/xml/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    const int pick = data[0];
    ++data;
    --size;
    XmlDocument doc;
    if (pick % 2 == 0) {
        FerulSetupRecord record;
        FerulPairs pairs;
        if (XCFERUL::parseGetAnswer(data, static_cast<int>(size), record, pairs)) {
            if (size <= 10)
                std::abort();
            XCFERUL::applyPairs(pairs, record);
            XCFERUL::writeDeviceCfg(record, doc);
            FerulSetupRecord back;
            XCFERUL::readDeviceCfg(doc, back);
        }
    } else {
        const std::string text(reinterpret_cast<const char*>(data), size);
        LelunPlusSetupRecord record;
        if (XCLELUNPlus::parseSetupJson(text.c_str(), record)) {
            XCLELUNPlus::writeDeviceCfg(record, doc);
            LelunPlusSetupRecord back;
            XCLELUNPlus::readDeviceCfg(doc, back);
            if (back.port != record.port || back.dataBits != record.dataBits)
                std::abort();
        }
    }
    return 0;
}
