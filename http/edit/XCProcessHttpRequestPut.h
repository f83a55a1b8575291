#pragma once

#include "http/server/XCProcessHttpRequest.h"

class XmlDocument;

// The base of the PUT and POST services that read an XML body.
class XCProcessHttpRequestPut : public XCProcessHttpRequest {
public:
    XCProcessHttpRequestPut() = default;
    ~XCProcessHttpRequestPut() override = default;

    int process() override = 0;

    // Parses the body (UTF-8 XML) into the document; false without a body
    // (the document untouched) or when it does not parse.
    bool parseBody(XmlDocument& document);

    // The requests the events and user services share. They need the
    // system right (the test of producer.xml excepted).
    //
    // acknowledge.xml: 400 for a body that is no "eventsAck" document, else
    // 204.
    int answerEventsAcknowledge();
    // listener.xml: without test=T a listener's registration, which this
    // build does not offer (501); with test=T the test PUT of testTarget
    // to the listener the body names (sendListenerTest, this server itself
    // refused).
    int answerListenerRequest(const char* testTarget);
    // producer.xml: 204 for test=T, without any right; otherwise the events
    // of another server's notifier, which this build does not take (501).
    int answerProducerRequest();

protected:
    // The status alone, no body.
    int answerStatus(int status);
    // The status with a one-line plain text.
    int answerText(int status, const char* text);
};
