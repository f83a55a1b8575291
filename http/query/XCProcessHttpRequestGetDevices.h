#pragma once

#include <cstdint>
#include <functional>

#include <map>

#include "foundation/text/XCStringT.h"
#include "http/server/XCProcessHttpRequest.h"

class XCDriver;
class XmlNode;

// GET services/devices/: which devices exist and what they are (the group
// tree, descriptions, drivers of given types), their live state, views,
// variable selections and set-up pages, the devices a user may pick for a
// selection, and the first and last dates and raw records of a device's
// files. Every answer that names devices leaves out those the request's
// user has no right to.
class XCProcessHttpRequestGetDevices : public XCProcessHttpRequest {
public:
    // The line speeds a device search of this request may try, in the
    // order 4800, 9600, 19200, 38400, 57600 and 115200 bauds.
    enum { kSearchSpeedCount = 6 };

    static XCProcessHttpRequest* create();

    int process() override;

    // The speeds this request allows: all of them unless the path names
    // "bps4800", else each whose "bpsN=T" the path holds. They belong to
    // this request alone.
    bool searchSpeedAllowed(int index) const;
    static void readSearchSpeeds(const XCString& path, bool speeds[kSearchSpeedCount]);

    int answerDeviceState();
    int answerDevices();
    int answerDeviceInfo();
    // The description of a device another server describes, with the
    // rights it gives this server's user narrowed to what the user holds
    // here on the device part of the id.
    XCString withLocalRights(const XCString& view, const XCWString& asked);
    int answerDriverInfo();
    int answerVarsViewer();
    int answerVarsSelection();
    int answerDevicesSelectionInfo();
    int answerReadSetup(bool filter);
    // getCommand.xml: a read command run on a device found or made for it.
    int answerGetCommand();
    // getParametersDriver.xml, getUnitsDriver.xml and getLimitsDriver.xml:
    // the view parameters, unit set-ups and limit set-ups of devices, as the
    // application document holds them.
    enum DriverSetupKind { SetupParameters, SetupUnits, SetupLimits };
    int answerDriverSetups(DriverSetupKind kind);
    // Whether a device node of the application document is one the user may
    // see: seesDevice of its driver, or of its name, id and "visible" flag
    // when no driver was made for it.
    bool setupDeviceShown(const XmlNode* device);
    int answerStatusTree();
    int answerStatusTable();
    int answerEventsTable();
    int answerStandIn(const char* what);
    // Answers with what the builder writes: as it is, or converted in JSON
    // mode; 404 when the builder fails. The room of what the builder
    // expects it to hold (expectedBytes, 0: unknown) is claimed in the
    // budget of answers in flight first: 503 in the budget's words when no
    // room comes.
    int answerBuilderDocument(int64_t expectedBytes, const std::function<bool(XCHttpResponse&)>& build);
    // forceVariablesSetup.xml: the forced-variables set-up screen of the
    // "var" references, each of a device the user may see.
    int answerForceVariablesSetup();
    int answerDeviceFileDates();
    int answerDeviceFile();

private:
    void writeSelectableDiscriminators(XmlNode* out, const XCWString& folder);
    void writeDevicesGroup(const XmlNode* group, XmlNode* out, bool byName);
    int writeXmlAnswer(const XmlNode* root);

    bool m_searchSpeeds[kSearchSpeedCount] = {true, true, true, true, true, true};
    // Images keyed by name, filled while a selection answer is built.
    std::map<XCWString, XCString> m_images;
};
