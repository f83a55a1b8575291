#pragma once

#include "foundation/text/XCStringT.h"
#include "http/edit/XCProcessHttpRequestPutUser.h"

class XmlDocument;

// PUT services/html5Api/: the browser client's acknowledgements
// ("eventsAcknowledge.json") and forced values ("forceVariables.json") in
// JSON. Each is turned into the XML body of the corresponding XML service
// and sent to it over the loop-back interface as the requesting user, so
// that rights, system events and the action stay with that service; 204
// when it answered 200, else its status (502 when the call got none).
// A body that is missing or not JSON is answered 400.
class XCProcessHttpRequestPutHtml5Api : public XCProcessHttpRequestPutUser {
public:
    static XCProcessHttpRequest* create();

    int process() override;
    int answerEventsAcknowledge();
    int answerForceVariables();
    int putLoopback(const XCWString& path, XmlDocument& body, const XCWString& extra);
};
