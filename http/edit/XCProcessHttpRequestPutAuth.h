#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "http/edit/XCChargeAccessDirectory.h"
#include "http/edit/XCProcessHttpRequestPut.h"

class XmlDocument;

// PUT services/auth/: whether a tag (an identification card) may charge,
// and on which charging devices ("tagAccess.xml"), and the settings of the
// authorization server this server delegates that decision to
// ("authorizationServer.xml", which changes the application and so needs
// the editing right; tagAccess.xml needs the system right).
//
// A decision is asked of the authorization server when it is another
// server; the names of the servers a request passed travel with it as a
// "."-separated chain ("engines"), so that loops are answered
// "hasCircularDependences". Without an answer of that server the decision
// is made here from the tag groups (see XCChargeAccessDirectory).
class XCProcessHttpRequestPutAuth : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerAuthorizationServer();
    int answerTagAccess();

    // A matches B when each has an id or a name, and the ids are equal when
    // both have one, and the names when both have one.
    static bool matchesChargingDevice(const XCChargingDevice& a, const XCChargingDevice& b);
    // Whether one of the "."-separated names of the chain is the id (an
    // empty id matches nothing).
    static bool chainContains(const XCWString& chain, const XCWString& id);

private:
    bool parseRequest();
    // True when the authorization server gave a result (the answer may
    // already be written).
    bool askAuthorizationServer();
    void decideLocally();
    void addAuthorized(const XCChargingDevice& device);
    int writeFlag(const char* element);
    int writeChargingDevices();

    bool m_answered = false;
    int m_remoteStatus = -1;
    int m_keepAlive = 0;
    XCWString m_tag;
    XCWString m_chain;
    std::vector<XCChargingDevice> m_requested;
    std::vector<XCChargingDevice> m_authorized;
};
