#pragma once

#include "http/server/XCProcessHttpRequest.h"

class XCHttpTaskProgress;
class XmlDocument;

// GET services/engine/: "getCommSystem.xml", the desktop editor's first
// call when it opens an application from the server. It checks that the
// editor's version can work with this engine (same major and minor number),
// records the application-import system event and answers, as a progress
// stream, the engine's configuration-format version, the maximum number of
// users, the change stamp of the communication system, the device families
// and the catalogue of device types the editor may place. The editing area
// is needed.
class XCProcessHttpRequestGetEngine : public XCProcessHttpRequest {
public:
    // The configuration-format version of this engine.
    static const wchar_t* const kEngineVersion;
    // The driver-type indexes walked for the catalogue (0 to 244).
    static const int kSupportedIndexes = 245;

    static XCProcessHttpRequest* create();

    int process() override;

    int answerCommSystem();
    static void addDeviceFamilies(XCProcessHttpRequestGetEngine& handler, XmlDocument& result,
                                  XCHttpTaskProgress& progress);
    static void addSupportedDevices(XCProcessHttpRequestGetEngine& handler, XmlDocument& result,
                                    XCHttpTaskProgress& progress);
};
