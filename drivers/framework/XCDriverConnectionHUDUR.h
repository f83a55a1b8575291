#pragma once

#include "drivers/framework/XCDriverConnectionParkingPLUS.h"

// The line "COM_HUDUR": a parking converter line whose devices are not
// polled through it. Its transactions are never sent and stay unanswered;
// the set-up requests and the start-up check are those of the
// HTTP-configured converter lines, and its type identifier is theirs
// ("COM_LELUNPLUS").
class XCDriverConnectionHUDUR : public XCDriverConnectionParkingPLUS {
public:
    XCDriverConnectionHUDUR();
    ~XCDriverConnectionHUDUR() override;

    // Returns at once; the transaction is left as it is.
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override;
};
