#pragma once

#include <memory>

#include "drivers/framework/XCDriverDevice.h"
#include "foundation/sys/CMutex.h"

// The base of the drivers that talk HTTP(S) to their device or server. It
// adds nothing to the device base but a place for the HTTPS client a model
// opens and a mutex around its calls; configuration, life cycle and polling
// are the device base's.
class XCDriverDeviceBaseHttp : public XCDriverDevice {
public:
    // Takes the model's table as the device base does.
    explicit XCDriverDeviceBaseHttp(XCDriverVars* variables);
    ~XCDriverDeviceBaseHttp() override;

protected:
    // The HTTPS client of a model that opened one; none until then.
    struct HttpsClientHolder;
    std::unique_ptr<HttpsClientHolder> httpsClient;
    // Serialises a model's HTTP calls.
    CMutex httpCallMutex;
};
