#pragma once

#include "drivers/framework/XCDriverRSLineModule.h"

// The module driver this build gives every module code it knows, until each
// model has a driver of its own: it reads the module's first two holding
// registers into V1 and V2 on every turn, writes a forced V1 back to register
// 0, and reads or writes that register through the set-up requests.
class XCDriverRSLineModuleGeneric : public XCDriverRSLineModule {
public:
    // The variable codes of V1 and V2.
    enum : uint32_t { kCodeV1 = 1001, kCodeV2 = 1002 };

    XCDriverRSLineModuleGeneric(int station, int32_t code);
    ~XCDriverRSLineModuleGeneric() override;

    // The creator the module registry calls.
    static XCDriverRSLineModule* create(int station, int32_t code);

    // "RSLINEPUNUD", "RSLINEGIMAN" or "RSLINETEZUX" by the module code.
    const wchar_t* getType() const override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override { return true; }
    // Writes a forced V1 first, then reads registers 0 and 1 (function 3):
    // status 1 and both values, or 34.
    int pollStep(XCDriverConnection* line) override;
    // Writes a forced V1 to register 0 (function 6); 1 when written.
    int writePendingValues(XCDriverConnection* line) override;
    // 1: appends the module's "module" element (stNum, model, name, V1, V2
    // as read now) to the document's "modules"; 2: writes "V1" of the
    // module's element there, when it has one, to register 0. 4100 when the
    // module does not answer; other types 4097.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
};
