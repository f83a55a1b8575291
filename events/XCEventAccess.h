#pragma once

#include "foundation/text/XCStringT.h"

class XCHttpRequestHeader;

// The access check the event server asks before it shows or counts an
// event for a request: may the request's user reach the resource of this
// kind (6 acknowledge, 7 see active events, 8 see events waiting for
// acknowledgement, 11 see client actions) on the id (an events group's id
// text)? The layer that knows the users and their rights installs it in
// the event server; without one nothing is granted.
class XCEventAccess {
public:
    enum Kind {
        KindAcknowledge = 6,
        KindActive = 7,
        KindNotified = 8,
        KindClientActions = 11,
        // The same on a remote-engine driver's id, for that server's events.
        KindRemoteAcknowledge = 16,
        KindRemoteActive = 17,
        KindRemoteNotified = 18
    };

    virtual ~XCEventAccess() = default;
    virtual bool grants(int kind, const XCWString& id, const XCHttpRequestHeader& head) const = 0;
    // The same for a request with a body, whose credentials cover the
    // body's MD5 digest (hexadecimal).
    virtual bool grantsWithBody(int kind, const XCWString& id, const XCHttpRequestHeader& head,
                                const char* bodyDigest) const {
        (void)bodyDigest;
        return grants(kind, id, head);
    }

    // The checks of the documents sent to listeners, by the user name the
    // listener registered with. With access control off every check passes;
    // with it on the user must exist and hold the right.
    virtual bool isSecurityEnabled() const { return true; }
    virtual bool userExists(const XCWString& user) const {
        (void)user;
        return false;
    }
    virtual bool userGrants(int kind, const XCWString& id, const XCWString& user) const {
        (void)kind;
        (void)id;
        (void)user;
        return false;
    }
    // The key of the events deliveries to a listener that registers with
    // this request (EventsDeliveryProof::keyFromLogin): made from the
    // request's Digest login when its answer verifies for a user (or the
    // editing user) and covers the body of that MD5 digest; empty
    // otherwise. editor: the login is the editing user's alone.
    virtual XCString listenerKeyOfLogin(const XCHttpRequestHeader& head, const char* bodyDigest,
                                        bool& editor) const {
        (void)head;
        (void)bodyDigest;
        editor = false;
        return XCString();
    }
    // The request's login is the editing user's (the engine user's) and
    // covers the body of that MD5 digest. That login sets up everything
    // this server shows, its users and rights included, so it may
    // acknowledge every event, as a listener registered with it is sent
    // every event.
    virtual bool isEditingLogin(const XCHttpRequestHeader& head, const char* bodyDigest) const {
        (void)head;
        (void)bodyDigest;
        return false;
    }
    // The user name of the request's credentials (empty without any).
    virtual XCWString requestUser(const XCHttpRequestHeader& head) const {
        (void)head;
        return XCWString();
    }
};
