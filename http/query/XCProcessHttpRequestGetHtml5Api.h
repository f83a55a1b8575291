#pragma once

#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "http/query/XCProcessHttpRequestGetUser.h"

class XCProcessHttpRequest;

// GET services/html5Api/: the JSON answers of the browser client. Most are
// the answers of other services in JSON form: a request function or JSON
// formatter run here, or one of the server's own XML services called over
// the loop-back interface as the requesting user and converted (by the
// general conversion, or by the order-keeping one for layouts). Only the
// status summary is built here.
//
// A loop-back call that ends without an HTTP status (no connection, an
// answer that does not parse) is answered 502; a refusal with words is
// answered with them, as the XML request answers it: the budget's, and the
// queue's for an inner request that waited there past its bound or was
// dropped from it (XCWebToolsLoopback), the server being busy.
class XCProcessHttpRequestGetHtml5Api : public XCProcessHttpRequestGetUser {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerStatus();
    int answerEventsInfo();
    int forwardXml(const XCWString& path);
    int forwardLayout(const XCWString& path, const XCWString& extra);

    // The status of the first-level devices the request may see: 1 all
    // fine, 4 at least one reports 4 and none worse, 2 one reports another
    // status.
    static int getDevicesStatus(XCProcessHttpRequest& request);
    // The status text: the system GUID and the change stamps of the
    // devices, SCADA screens and kind 1, joined with "_".
    static XCString statusText();
    // The names of the JSON answers that forward one XML request as it is
    // (their forwards by table; the others are written out in process).
    static std::vector<std::string> forwardedNames();
    // The status a loop-back result is answered with.
    static int answerStatusOf(int loopbackResult);
    // Answers request with a loop-back call's failure as the inner request
    // answered it: a worded refusal with its status and words (a building's
    // silence, its business or its refusal on a central server), any other
    // with its status alone. One rule for the JSON answers and commands.
    static int answerLoopbackFailure(XCProcessHttpRequest& request, int loopbackResult,
                                     const std::string& refusal);

private:
    int answerReport();
    int answerReportState();
    int answerScada(bool state);
    int answerForceVariablesSetup();
    int answerDeviceId();
    int writeStatusOnly(int status);
    XCWString queryParam(const wchar_t* name) const;
};
