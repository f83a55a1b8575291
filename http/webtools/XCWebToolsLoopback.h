#pragma once

#include <string>

#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/XCStringT.h"

class XCHttpRequestUser;
class XCProcessHttpRequest;
class XmlDocument;

// Calls the server's own XML services over HTTP on the loop-back interface
// (127.0.0.1 and the server's HTTP port), as the user of the request that
// makes the call, and reads the XML answer into a document. The HTML5 API
// builds its JSON answers this way.
//
// The call authenticates with the user's name and password (Digest, one
// answered challenge). A call without a user is made without credentials
// while access control is off; while it is on (or while no engine has
// installed its hooks) it is refused with 401 before anything is sent: a
// request that has no verified user never runs as the built-in SYSTEM
// user.
//
// The calling worker waits while another worker answers the inner request;
// it holds a worker loan meanwhile (XCHttpServerWorkerLoan), and the inner
// request goes before every other head of the server's queue, so that each
// call finds a worker for it; the forwards in progress, and so the loans,
// are bounded by the places of long answers they take in the connection
// loop (XCHttpConnectionLoop).
//
// What the answer holds counts in the budget of the answers in flight
// (XCAnswerMemory), for the answer the calling thread serves: its text
// while it is read and parsed, and the document made of it. Before the
// parse the calling answer claims the room the document takes
// (XCParkedAnswer::claimRoom, estimated as a request body's parse is), and
// the object keeps that room, and the count of the document, while it
// lives: declare it before the document it fills, so that it outlives it.
// A call whose room does not come within the budget's wait (or whose
// client leaves meanwhile) parses nothing and gives 503, its refusal in
// the budget's words (XCParkedAnswer::budgetRefusal), as the status tree
// is refused; so does a call whose inner answer broke off because it gave
// way for the budget (XCParkedAnswer::LoopbackCall), which is no failure
// of the server behind.
//
// The read bound (60 s) counts from the inner request's beginning: while
// the server holds its head in its queue (behind the long answers its user
// has asked before, a flood of status trees) the call waits, as long as
// the client of the calling answer is there, up to the queue's own bound,
// where the server refuses it 503 in words (XCHttpConnectionLoop::
// queueRefusal). A head the server takes out of its queue unanswered
// (past its open limit, at its stop) gives 503 in the same words: the
// server was busy, not broken.
//
// Results: 200 when the call succeeded and the answer was parsed; -2 when
// the answer body is not well-formed XML (or broke off otherwise than for
// the budget), and for a connection error; -1 for a path that does not begin with "/services/";
// otherwise the status of the inner answer (401, 403, 404, 501 ...). The
// answer is parsed once, into the document: on -2 for a text that is not
// well-formed the document is left without a root (nothing of the text
// stays in it); on the other results but 200 it is left as it was given.
class XCWebToolsLoopback {
public:
    XCWebToolsLoopback() = default;
    XCWebToolsLoopback(const XCWebToolsLoopback&) = delete;
    XCWebToolsLoopback& operator=(const XCWebToolsLoopback&) = delete;

    // GET; on 200 the body is parsed into out (an empty body gives -2).
    int getXml(const wchar_t* path, XmlDocument& out, const XCHttpRequestUser* user);
    // The same; on a refusal (4xx, 5xx), refusal receives the reason the
    // inner answer gives (empty when it gives none).
    int getXml(const wchar_t* path, XmlDocument& out, const XCHttpRequestUser* user, std::string& refusal);
    // Whether the inner answer's refusal is answered as it is, status and
    // reason (which variable, why; a building's silence, its business or its
    // refusal on a central server), as the XML request answers it: every
    // refusal with words but a login refused (401), which the outer request
    // answers as its own.
    static bool isWordedRefusal(int status, const std::string& refusal);
    // PUT of the document with its declaration; on 200 a non-empty body
    // replaces the document, an empty one leaves it as sent.
    int putXml(const wchar_t* path, XmlDocument& body, const XCHttpRequestUser* user);
    // The same; on a refusal (4xx, 5xx), refusal receives the reason the
    // inner answer gives (empty when it gives none).
    int putXml(const wchar_t* path, XmlDocument& body, const XCHttpRequestUser* user, std::string& refusal);

    // The caller is done with the document the last call filled (its text
    // written): the document is emptied, and its room and count given
    // back, before the answer's last part (a conversion) takes its own.
    void release(XmlDocument& document);

    // Bounds of the calls' waits (tests); 0 or less keeps the defaults.
    static void setTimeouts(int connectMs, int readMs);

private:
    int call(const wchar_t* path, XmlDocument& document, const XCHttpRequestUser* user, bool put,
             std::string* refusal);

    // The room claimed for the answer (its text while read, then its
    // parse), and the document's count once parsed.
    XCAnswerMemory::Claim m_room;
    XCAnswerMemory::Hold m_document;
};

// The same PUT to a host, port and credentials of the caller's choosing
// (texts sent as UTF-8). An answer of 200 with an empty body gives -2.
int putXmlToHost(const wchar_t* host, int port, const wchar_t* path, const wchar_t* user,
                 const wchar_t* password, XmlDocument& body);

// The query part of the request's remaining path, from its first "?" on
// ("?" included), each byte one character; empty without "?".
XCWString getRequestQuery(const XCProcessHttpRequest& request);
