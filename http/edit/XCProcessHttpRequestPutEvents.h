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

    int answerAcknowledge();
    int answerListener();
    int answerProducer();
    int answerRestart();
};
