#pragma once

#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"

// The converter line "COM_FERUL": polling, firmware and description as the
// HTTP-configured converter lines, but the converter's set-up is read and
// written with the FERUL client (key=value datagrams to the set-up port),
// and no firmware version is read before polling.
class XCDriverConnectionFERUL : public XCDriverConnectionLELUNPLUS {
public:
    XCDriverConnectionFERUL();
    ~XCDriverConnectionFERUL() override;

    const wchar_t* getType() const override { return L"COM_FERUL"; }

    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
    // One read of the set-up, answered as "deviceCfg".
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // One write of the "deviceCfg" root's set-up.
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;
    // The converter at the root's "mac" takes the line's address, with the
    // root's "netmask" and "gateway"; then up to eleven reads 500 ms apart.
    int writeConverterNetwork(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;
};
