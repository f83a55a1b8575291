#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT and POST services/events/: acknowledgements of events, listeners of
// this server's events and their tests, events delivered by another
// server's notifier, and the restart of the event engine after the editor
// changed the events or the mail settings.
class XCProcessHttpRequestPutEvents : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;
    // Each request checks its access before it reads the body, so a Digest
    // client's first POST, sent without its body, gets its challenge.
    bool acceptsEmptyPost() const override { return true; }

    int answerAcknowledge();
    int answerListener();
    int answerProducer();
    int answerRestart();
};
