#pragma once

#include "http/server/XCProcessHttpRequest.h"

class XmlNode;

// GET services/commsystem/: for the desktop editor, the whole application
// document as the engine holds it (get.xml), the zones file (getZones.xml)
// and a trial run of a communication-system document the editor sends in
// the body (debug.xml): a progress stream that steps through its devices,
// keeps the document as "default.xcfg" of the private temporary folder and
// ends with "setCommSystem".
class XCProcessHttpRequestGetCommsystem : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerGet();
    int answerZones();
    int answerDebug();

    // The number of progress steps of a document root: the child elements
    // of its "commSystem", plus for every "device" among them the child
    // elements of its "childDevices"; 0 without "commSystem".
    static int countDebugSteps(const XmlNode* root);
};
