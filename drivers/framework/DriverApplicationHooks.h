#pragma once

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"

// What drivers may change in the application that holds them. The
// application document and the resource stamps belong to the engine, above
// the drivers; the engine installs its implementation at start-up. With
// none installed (tests of a driver alone) the calls change nothing.
class DriverApplicationHooks {
public:
    virtual ~DriverApplicationHooks() = default;
    // Sets the "driver" of the device element with this id in the
    // application document, under the document's lock, and saves the
    // document; false when no element has the id or the save failed.
    virtual bool setDeviceDriverType(const XCWString& deviceId, const wchar_t* type) = 0;
    // Gives the device tree a new resource stamp and saves it, so clients
    // reload their lists of devices.
    virtual void renewDevicesTreeStamp() = 0;
    // Sets the text of a child of the device element found by id, else by
    // name, under the document's lock, and saves the document when the text
    // changed; false when there is no such element or the save failed.
    virtual bool setDeviceChildText(const XCWString& idOrName, const wchar_t* child, const wchar_t* text) {
        return false;
    }
    // Hands an event a device raised (the text of an "event" element) to
    // the device-event listeners; the caller does not wait for them.
    virtual void postDeviceEvent(const XCString& eventText) {}
    // This server's public address and port ("preferences/publicAddress" of
    // the application document: "address" and "socket"); false when the
    // document has none.
    virtual bool readPublicAddress(XCWString& address, XCWString& socket) const { return false; }
    // The password this server gives its "anonymous" user; remote-engine
    // drivers configured as anonymous log in to their peer with it.
    virtual XCWString anonymousPassword() const { return XCWString(); }
    // The name and password of the built-in SYSTEM user.
    virtual XCWString systemUserName() const { return XCWString(); }
    virtual XCWString systemUserPassword() const { return XCWString(); }
    // Gives the resource of the kind (the engine's GUID kinds) a new stamp
    // and saves it, so clients reload what they show of it.
    virtual void renewResourceStamp(int kind) { (void)kind; }
    // Whether this server's event configuration holds an events group (an
    // event) of that GUID; remote engines drop what a peer mirrors back of
    // them.
    virtual bool isOwnEventsGroup(const XCGuid& id) const {
        (void)id;
        return false;
    }
    virtual bool isOwnEvent(const XCGuid& id) const {
        (void)id;
        return false;
    }
    // A picture of the answers as Base64 text (the customised images, else
    // the resources); false when it cannot be read.
    virtual bool loadImageAsBase64(XCString& out, const XCWString& fileName) const {
        (void)out, (void)fileName;
        return false;
    }
    // The port of this server's own HTTP service, reached on 127.0.0.1; 0
    // when there is none.
    virtual int ownHttpPort() const { return 0; }
};

// The installed hooks, or null. Installed once at start-up, before any
// driver runs; an installed object must outlive every driver.
DriverApplicationHooks* driverApplicationHooks();
void installDriverApplicationHooks(DriverApplicationHooks* hooks);
