#pragma once

#include "foundation/text/XCStringT.h"
#include "http/edit/XCProcessHttpRequestPut.h"

struct XCHttpDeviceListener;

// PUT services/devicesEvents/: events that devices and other servers post
// ("event.xml") are answered 200 at once and then handed on, in the same
// worker, to every device listener of the application's preferences whose
// flags share a bit with the event's type; an event that cannot be
// delivered to a listener (no connection within a bounded wait) goes to
// the device-event server's store of lost events. The service also adds
// ("setListener.xml") and removes ("removeListener.xml") listeners, which
// change the application and so need the editing right, and discards the
// stored lost events ("removeEvents.xml"). An event reaches every listener
// and the stored events are everyone's: those two need the editing right
// as well, asked before the body is read. "help" lists the requests,
// anything else is answered 501.
//
// Each request reads the listeners into records of its own, so requests
// running at once never mix listeners or credentials.
class XCProcessHttpRequestPutDeviceEvents : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    // Bound of the connect to a listener.
    static const int kListenerConnectMs = 3000;
    static const int kListenerReadMs = 10000;

    int process() override;

    int answerEvent();
    int answerSetListener();
    int answerRemoveListener();
    int answerRemoveEvents();

    // Sends the event (a serialised XML element) to the listener, wrapped
    // in an "events" document with the servers it passed ("engines": the
    // listener's id, then the chain). False when it could not be delivered
    // (no connection, or not sent whole), with lostEvent holding that
    // "events" document and lostListener the listener's "listener"
    // document (without password), as the store of lost events keeps them.
    static bool forwardEvent(const XCString& eventText, const XCWString& chain,
                             const XCHttpDeviceListener& listener, XCString& lostEvent,
                             XCString& lostListener);
    // A listener's flags as stored: hexadecimal with or without "0x", all
    // 32 bits kept; a text that is no number gives def.
    static uint32_t parseListenerFlags(const XCWString& text, uint32_t def);

private:
    XCWString m_chain;
};
