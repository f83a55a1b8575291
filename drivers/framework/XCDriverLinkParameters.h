#pragma once

// The link parameters of a meter reached through a link layer of its own
// (link address, measure point, access level and whether IEC files are
// downloaded). The meter's device driver and the containers that carry it
// implement this beside their driver class; a device command of the HTTP
// services finds it with a type test and sets the values of the request
// before the command runs.
class XCDriverLinkParameters {
public:
    virtual ~XCDriverLinkParameters() = default;

    // Stores the four values used by the meter's next exchanges.
    virtual void setLinkParameters(int addressLink, int measure, int access, bool downloadIEC) = 0;
};
