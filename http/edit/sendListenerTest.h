#pragma once

class XmlDocument;

// The test of a listener that a client names in a "listener" document
// (children "ip" and "port"): a PUT of target without body or credentials
// to that address, and the status of its answer (an answer asking for
// credentials is read to its end). 400 for a document whose root is not
// "listener", or, with refuseSelf, when it names this server itself
// ("127.0.0.1" or "localhost" on ownPort); 502 when the listener cannot be
// reached or gives no answer.
int sendListenerTest(const XmlDocument& listener, const char* target, bool refuseSelf, int ownPort);
