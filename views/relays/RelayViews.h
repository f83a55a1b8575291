#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayoutMetrics;

// The callbacks of the protection relays RALON, TITO and BAGIK in the
// per-device-type table: the channel set-up page ("readSetup", parameter
// "ch" with the channel number from 1) and the support variables appended
// to the device state.

int readSetupCallbackRALON(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int readSetupCallbackTITO(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                          const XCDriverLayoutMetrics* metrics, const XCWString& id);
int readSetupCallbackBAGIK(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int deviceStateCallbackRALON(XCDriver* driver, XCString& out);
int deviceStateCallbackTITO(XCDriver* driver, XCString& out);
int deviceStateCallbackBAGIK(XCDriver* driver, XCString& out);

// The channel number of the first parameter that begins with "ch=": the
// rest read as a decimal integer (leading white space and a sign allowed,
// reading stops at the first other character, nothing readable gives 0).
// False when no parameter begins with "ch=".
bool relaySetupChannel(const std::vector<XCWString>& params, int& channel);

void registerViewsRelays();
