#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XmlDocument;

// The channel set-up writing of the protection relays (the writeSetup
// callbacks): a posted document of "variable" elements {id, value}, each
// id "channel<n>[@qualifier]:<device>.<field>", changes one channel's
// threshold and delay (BAGIK also delayOff), which the driver writes to the
// relay through its polling thread. One writer serves every model; a model
// is one row of its table (its type names, channels and fields, and the
// driver's write).
//
// The request is refused (0, nothing sent to the relay) for a driver of
// another model, without a "ch=" parameter (the first one counts, as for
// the channel set-up page), for a channel outside the model's, when the
// threshold or the delay was not posted, and for a value that is not a
// finite number inside the field's range (a RALON index must fit the
// relay's 8-bit index, so 262 is never written as 6). The driver then
// checks the values against its tables (a BAGIK channel in relay mode
// also its off-delay, -1 when none was posted).
struct RelaySetupValues {
    int channel = -1;
    int64_t threshold = -1;
    int64_t delay = -1;
    int64_t delayOff = -1;
    bool hasThreshold = false;
    bool hasDelay = false;
    bool hasDelayOff = false;
    // A posted value for this channel that was not a usable number.
    bool invalid = false;
};

// The values of the posted document for the device and channel.
RelaySetupValues collectRelaySetupValues(const XmlDocument& posted, const XCWString& deviceName, int channel);

int writeSetupCallbackRALON(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);
int writeSetupCallbackTITO(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                           const XCWString& id);
int writeSetupCallbackBAGIK(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);
int writeSetupCallbackLIJIS(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);
int writeSetupCallbackHUZIX_MODOR(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                                  const XCWString& id);
int writeSetupCallbackFINID(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);
