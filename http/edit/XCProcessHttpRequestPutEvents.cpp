/*
 * Routes event requests by path. Acknowledgements, listeners and producers are passed on to
 * inherited methods that do the work, while the restart is handled here: it needs the edition
 * right, takes its one option from the URI parameters and runs through the service hooks.
 */
#include "http/edit/XCProcessHttpRequestPutEvents.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"

XCProcessHttpRequest* XCProcessHttpRequestPutEvents::create() {
    return new XCProcessHttpRequestPutEvents();
}

int XCProcessHttpRequestPutEvents::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "acknowledge.xml"))
        return answerAcknowledge();
    if (matchesRequest(path, "listener.xml"))
        return answerListener();
    if (matchesRequest(path, "producer.xml"))
        return answerProducer();
    if (matchesRequest(path, "restart.xml"))
        return answerRestart();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutEvents::answerAcknowledge() {
    return answerEventsAcknowledge();
}

int XCProcessHttpRequestPutEvents::answerListener() {
    return answerListenerRequest("/services/events/producer.xml?test=T", false);
}

int XCProcessHttpRequestPutEvents::answerProducer() {
    return answerProducerRequest();
}

int XCProcessHttpRequestPutEvents::answerRestart() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XCWString smtpChanged;
    // Without parameters the text stays empty, which counts as unchanged mail settings; only an
    // exact "T" reports a change.
    if (const XmlNode* root = getUriParams().getRoot())
        root->getChildText(smtpChanged, L"smtpChanged", L"");
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // An application document that cannot be read is not reread (it would
    // become an empty one, saved over the file by the next change): the
    // refusal names it.
    XCString refusal;
    const bool restarted = hooks != nullptr && hooks->restartEvents(smtpChanged.equals(L"T"), &refusal);
    // The refusal is looked at before the result, so the client learns which document stopped the
    // restart instead of getting a bare 500. Missing hooks leave it empty and restarted false,
    // which gives 500.
    if (!refusal.isEmpty())
        return answerConfigFileRefusal(refusal);
    return answerStatus(restarted ? 200 : 500);
}
