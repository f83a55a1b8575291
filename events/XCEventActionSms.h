#pragma once

#include <vector>

#include "events/XCEventAction.h"

class EventActionSmsQueue;

// Sends an SMS when the event's state changes ("sms"): the numbers are
// "phone" elements, users' PHONEGSM parameters ("users"/"user" with "id"
// and "phone") and phone lists ("phoneLists"/"phoneList"). A number keeps
// its digits and a leading "+" (blanks, dashes and dots are dropped); a
// number with any other character is refused at load. execute only
// queues; the queue's thread sends.
class XCEventActionSms : public XCEventAction {
public:
    // A null queue is the process's SMS queue.
    explicit XCEventActionSms(XCEventDriver* owner, EventActionSmsQueue* queue = nullptr);

    // Expands the message and queues it; 1.
    int execute(int trigger) override;
    // Accepts an "sms" with at least one number.
    bool loadConfig(const XmlNode* node) override;

    const std::vector<XCString>& numbers() const { return m_numbers; }
    bool forceBreakMessage() const { return m_forceBreakMessage; }

    // The number as it is dialled; false when it is refused.
    static bool normalizeNumber(const XCWString& text, XCString& number);

private:
    EventActionSmsQueue* m_queue;
    std::vector<XCString> m_numbers;
    XCWString m_message;
    bool m_forceBreakMessage = false;
};
