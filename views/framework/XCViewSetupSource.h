#pragma once

#include "foundation/text/XCStringT.h"

class XmlDocument;

// Where the view creators read a device's view set-up ("viewSetups/
// viewSetup" of the application document, chosen by its "driverId"). The
// application document belongs to the engine, above the views, and a reload
// replaces it while views may be built; so a creator never holds a node of
// the live document: the engine installs a source that copies the one
// "viewSetup" element, under the document's read lock, into a document of
// the request's own. With none installed (tests of a view alone) there is
// no view set-up.
class XCViewSetupSource {
public:
    virtual ~XCViewSetupSource() = default;
    // The first "viewSetup" whose "driverId" text equals driverId exactly,
    // copied as the root of out; false, out left empty, when there is none.
    virtual bool copyViewSetup(const XCWString& driverId, XmlDocument& out) const = 0;
    // The "channels" element of the device element whose id (or, failing
    // that, name) is deviceName, copied as the root of out; false, out left
    // empty, when the device or its "channels" is missing (always, for a
    // source that knows only view set-ups).
    virtual bool copyDeviceChannels(const XCWString& deviceName, XmlDocument& out) const;
    // The child element named child of the device element whose id (or,
    // failing that, name) is device, copied as the root of out; false, out
    // left empty, when the device or the child is missing (always, for a
    // source that knows only view set-ups).
    virtual bool copyDeviceChild(const XCWString& device, const wchar_t* child, XmlDocument& out) const;
};

// The installed source, or null. Installed once at start-up, before the
// HTTP server starts; an installed object must outlive every request.
const XCViewSetupSource* viewSetupSource();
void installViewSetupSource(const XCViewSetupSource* source);
