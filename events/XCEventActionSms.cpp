/*
 * Prepares text messages for an event and hands them to a queue. loadConfig brings each phone
 * number to its dialled form and keeps the accepted ones; execute expands the message at each
 * trigger and queues it for all of them.
 */
#include "events/XCEventActionSms.h"

#include <algorithm>
#include <cwchar>

#include "events/EventActionSmsQueue.h"
#include "events/XCEventDriver.h"
#include "events/XCEventMessagingSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"

namespace {

void addSmsNumber(std::vector<XCString>& out, const XCWString& text, bool unique) {
    if (text.isEmpty())
        return;
    XCString number;
    if (!XCEventActionSms::normalizeNumber(text, number)) {
        logMessage(LogErr, L"Phone number '%ls' refused: only digits and a leading '+' are dialled",
                   text.data());
        return;
    }
    // The dialled forms are compared, so "600-1" and "6001" from two users count as the same
    // number. Numbers from other sources may repeat.
    if (unique && std::find(out.begin(), out.end(), number) != out.end())
        return;
    out.push_back(number);
}

} // namespace

XCEventActionSms::XCEventActionSms(XCEventDriver* owner, EventActionSmsQueue* queue)
    : XCEventAction(owner), m_queue(queue) {}

// For example "+34 600-12.3" becomes "+34600123", while "0+1" is refused because the plus sign is
// not first. On refusal number keeps its former value.
bool XCEventActionSms::normalizeNumber(const XCWString& text, XCString& number) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.data()[i];
        if (c == L' ' || c == L'-' || c == L'.')
            continue;
        if (c == L'+' && out.empty())
            out += '+';
        else if (c >= L'0' && c <= L'9')
            out += static_cast<char>(c);
        else
            return false;
    }
    // Text of separators alone, or a plus sign without digits, leaves nothing to dial.
    if (out.empty() || out == "+")
        return false;
    number = XCString(out.c_str());
    return true;
}

bool XCEventActionSms::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"sms"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_message, L"message", L"");
    XCWString force;
    node->getChildText(force, L"forceBreakMessage", L"F");
    // A missing element defaults to "F" and gives false; any text other than exactly "F" gives
    // true.
    m_forceBreakMessage = !(force == XCWString(L"F"));
    m_numbers.clear();
    static const EventActionRecipientSource kSmsRecipients = {
        L"phone", L"phone", "PHONEGSM", L"phoneLists", L"phoneList", &XCEventMessagingSupport::phoneList};
    collectEventActionRecipients(node, kSmsRecipients, [this](const XCWString& value, bool fromUsers) {
        addSmsNumber(m_numbers, value, fromUsers);
    });
    return !m_numbers.empty();
}

int XCEventActionSms::execute(int) {
    XCWString text;
    eventDriver().expandText(text, m_message);
    XCString utf8;
    wideToUtf8(utf8, text);
    EventActionSmsQueue& queue = m_queue != nullptr ? *m_queue : EventActionSmsQueue::process();
    return queueSmsGroup(queue, m_numbers, utf8.data(), m_forceBreakMessage);
}
