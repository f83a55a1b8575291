#pragma once

#include <cstdint>

#include "drivers/tcp/XCDriverTCPDevice.h"
#include "foundation/text/XCStringT.h"

class XCModBusTransaction;

// The alarm-input module "SOSUALARM": 50 on/off inputs read over its own
// Modbus/TCP line. Holding registers 0-3 hold the inputs, input 16·i + j + 1
// being bit j (least significant first) of register i; registers 1400-1402
// hold the firmware version as ASCII text, read by request 1. The module
// keeps no history and takes no writes.
class XCDriverTCPDeviceSOSUALARM : public XCDriverTCPDevice {
public:
    static const int kInputs = 50;
    static const int kDescriptionLimit = 255;

    XCDriverTCPDeviceSOSUALARM();
    ~XCDriverTCPDeviceSOSUALARM() override;

    // The base's load, then "inputs": each child's "num" (1..50, others
    // skipped) and "description" (a literal; empty gives the numbered
    // input text).
    int loadConfig(const XmlNode* element) override;
    // The base's save, then "inputs" with 50 "input" children.
    int saveConfig(XmlNode* element) const override;
    int start() override;
    const wchar_t* getType() const override { return L"SOSUALARM"; }
    bool queryHistory(HistoryRecordSet&, const XCDateTime&, const XCDateTime&) override { return false; }

    // 1 reads the firmware version into "deviceCfg/information/version"
    // after the identity check; 29 and 30 as the device base.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13; }
    bool canSetBaudRate() const override { return false; }

    const XCWString& getInputDescription(int number) const { return descriptions[number - 1]; }

    // The input values of registers 0-3 of an answer (bit j of register i
    // is input 16·i + j + 1).
    static void decodeInputs(const XCModBusTransaction& answer, double (&out)[kInputs]);

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

private:
    XCWString descriptions[kInputs];
};
