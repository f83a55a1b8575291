#pragma once

#include <vector>

#include "events/XCEventAction.h"

class EventActionMailQueue;

// Sends a mail when the event's state changes ("mail"): the recipients are
// "address" elements, users' MAIL parameters ("users"/"user" with "id" and
// "mail", the item number) and mail lists ("mailLists"/"mailList"). An
// address that could be taken as an option or holds a control character
// is refused at load. execute only queues; the queue's thread sends.
class XCEventActionMail : public XCEventAction {
public:
    // A null queue is the process's mail queue.
    explicit XCEventActionMail(XCEventDriver* owner, EventActionMailQueue* queue = nullptr);

    // Builds subject and body and queues them; 1.
    int execute(int trigger) override;
    // Accepts a "mail" with at least one recipient.
    bool loadConfig(const XmlNode* node) override;

    const std::vector<XCString>& recipients() const { return m_recipients; }
    // "<program> - " and the trigger's language text with the event name.
    XCString subject(int trigger);

private:
    EventActionMailQueue* m_queue;
    std::vector<XCString> m_recipients;
    XCWString m_message;
};
