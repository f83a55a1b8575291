#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XCTelvaroDriver;

// Fills the catalogue records of the driver types from their registrations
// (ModelRegistry); a type registered as described (describedBy: the RS-485
// line gateway and its kits) is filled from its JSON description of the
// shared-data folder.
//
// Runs in the main thread while the catalogue is built at start-up.
class XCTelvaroDriverLoader {
public:
    // Hands the JSON description reader the driver-type names (the whole
    // name-to-code index), so descriptions can name their child types.
    XCTelvaroDriverLoader();
    virtual ~XCTelvaroDriverLoader();
    XCTelvaroDriverLoader(const XCTelvaroDriverLoader&) = delete;
    XCTelvaroDriverLoader& operator=(const XCTelvaroDriverLoader&) = delete;

    // Runs the registration of the code on the entry: type, model number,
    // family, view flags, icons, the first-level flag when the type has it,
    // and its child types. The icons of "COM_UDP" follow the variant
    // (parkingVariant). A code above 250 logs "LOAD DRIVER NO DRIVER
    // LOADED" and leaves the entry unchanged. The JSON-described codes throw
    // the reader's CoreException when their description is missing or
    // lacks a part of "info".
    void loadDriverCatalogue(uint32_t code, XCTelvaroDriver& entry, bool parkingVariant) const;

    // The "info" part of the named description (read with every "info"
    // member mandatory): type, driver id, model number, family, the
    // analogue and text view flags, the icons, and the first-level flag when
    // the description sets it.
    void loadDriverInfo(const XCWString& name, XCTelvaroDriver& entry) const;
    // The connections of the description; an empty list changes nothing.
    void loadDriverConnections(const XCWString& name, XCTelvaroDriver& entry) const;
    // The communication channels of the description; an empty list changes
    // nothing.
    void loadDriverChannels(const XCWString& name, XCTelvaroDriver& entry) const;

    // Every type of the gateway children list, with no limit on its count.
    void addGatewayChildren(XCTelvaroDriver& entry) const;
};
