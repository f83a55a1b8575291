#include "drivers/charge_points/XCDriverDeviceBaseHttp.h"

struct XCDriverDeviceBaseHttp::HttpsClientHolder {};

XCDriverDeviceBaseHttp::XCDriverDeviceBaseHttp(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceBaseHttp::~XCDriverDeviceBaseHttp() = default;
