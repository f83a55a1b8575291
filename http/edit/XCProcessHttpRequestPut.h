#pragma once

#include <vector>

#include "http/server/XCProcessHttpRequest.h"

class JsonDocument;
class XmlDocument;

// The base of the PUT and POST services that read an XML body.
class XCProcessHttpRequestPut : public XCProcessHttpRequest {
public:
    XCProcessHttpRequestPut() = default;
    ~XCProcessHttpRequestPut() override = default;

    int process() override = 0;

    // Parses the body (UTF-8 XML) into the document, within what a body of
    // its length may hold once read (maxBodyReadingCost); false without a
    // body (the document untouched) or when it does not parse, which a
    // later answerStatus(400) then says in words.
    bool parseBody(XmlDocument& document);
    // The same for a JSON body, or for text (the body as decoded) when
    // given.
    bool parseJsonBody(JsonDocument& json, const char* text = nullptr);

    // The requests the events and user services share. They need the
    // system right (the test of producer.xml excepted), listener.xml the
    // editing right: a listener receives everyone's events and its test
    // makes this server connect where the body says.
    //
    // acknowledge.xml: the event server acknowledges the events the
    // "eventsAck" document names that the user may acknowledge; 403 naming
    // the events (and the right) the user may not acknowledge, the others
    // acknowledged; 400 for a body that is no such document.
    int answerEventsAcknowledge();
    // listener.xml: without test=T the registration of the listener the
    // body names with the event server (a user listener for the user
    // service), which accepts only the address the request came from or an
    // allowed one; with test=T the test PUT of testTarget to the listener
    // the body names (sendListenerTest, this server itself refused).
    int answerListenerRequest(const char* testTarget, bool userListener);
    // producer.xml: 204 for test=T, without any right; otherwise the events
    // of another server's notifier, taken by the event server from the
    // producer the request came from.
    int answerProducerRequest();

protected:
    // The dotted address of the connection the request came on; empty when
    // unknown.
    XCString requestPeerAddress() const;
    // The status alone, no body; a 400 says in plain text why the body is
    // refused: how it did not parse (parseBody, parseJsonBody), else that
    // it is not the document the request takes.
    int answerStatus(int status);
    // The status with a one-line plain text.
    int answerText(int status, const char* text);
    // The answer of a command a driver handed on to another server (a
    // mirrored device's forcing, reset or event acknowledgement, to its
    // building), from the driver's status or kForward code: 204 for a 2xx;
    // 503 "The building server did not answer: nothing was <done>" when
    // nothing was sent to a building that does not answer, 503 "The
    // building server is busy with other requests: nothing was <done>"
    // when its earlier requests, answered one after another, held the
    // exchange, 503 "The building server has not answered the request
    // before this one: nothing was <done>" when that one request held it
    // unanswered for the whole wait; 504 "The building server
    // did not answer in time: the <what> may have been made; <evidence>
    // shows what holds" when it was sent and no answer came; else 400 "The
    // building server refused the <what> (<status>)" with that server's
    // words on one line, without markup.
    int answerForwarded(int status, const XCString& words, const char* what, const char* done,
                        const char* evidence = "its value");
    // The same for a command that went in parts, some of which the other
    // server took before one failed (made, as the request names them; the
    // rest in notMade): the status the failure gives, its words saying what
    // was <done> and what was not ("forced: A, B; not forced: C"; for an
    // unknown outcome, "the <what> of C may have been made"). Without
    // parts made, the answer above.
    int answerForwarded(int status, const XCString& words, const char* what, const char* done,
                        const std::vector<XCWString>& made, const std::vector<XCWString>& notMade);
    int answerForwarded(int status, const XCString& words, const char* what, const char* done,
                        const char* evidence, const std::vector<XCWString>& made,
                        const std::vector<XCWString>& notMade);
    // Whether the client of this request has ended its side of the
    // connection: a command it sent is then not carried out, since the
    // client (a central server that gave up on its building) no longer
    // waits for its outcome and has answered it as not made or unknown.
    bool clientHasLeft() const;

private:
    // Why the body is refused, in words (empty while it read).
    XCString m_bodyFailure;

protected:
    // The answer of a command whose client has left (logged): 503, nothing
    // done.
    int answerClientLeft(const char* what);
};
