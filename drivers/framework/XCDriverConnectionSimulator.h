#pragma once

#include "drivers/framework/XCDriverConnectionBase.h"

// The line "COM_SIMULATOR": a line without a medium whose devices make
// their values themselves. Its cycle calls the devices' simulated poll
// step, preparation and pending writes, and its requests their simulated
// request; every transport operation succeeds without doing anything.
class XCDriverConnectionSimulator : public XCDriverConnectionBase {
public:
    XCDriverConnectionSimulator() {}

    const wchar_t* getType() const override { return L"COM_SIMULATOR"; }
    // The line keys only.
    int loadConfig(const XmlNode* element) override { return XCDriverConnection::loadConfig(element); }
    int saveConfig(XmlNode* element) const override { return XCDriverConnection::saveConfig(element); }
    bool matchesConfig(const XmlNode* element, bool compareType) const override {
        return XCDriver::matchesConfig(element, compareType);
    }

    int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document) override;
    // Type 29 answers 0 at once; every other type is not supported.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    void pollCycle() override;

    int isOpen() override { return 1; }
    void execute(XCDeviceTransaction*, bool) override {}
    int open() override { return 1; }
    void close() override {}
    int isLineReady() override { return 1; }
    void setLineParameters(int, int, int, int) override {}
    int matchesLineConfig() override { return 6; }

    // The progress title of a request type on this line; -1 unsupported,
    // 0 none.
    static int simulatorTitleId(int type);

private:
    void simulatedTurn(XCDriver* child, size_t& writeCursor);
};
