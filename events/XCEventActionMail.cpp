/*
 * Prepares mails for an event and hands them to a queue. loadConfig gathers the recipients once,
 * passing each through addMailRecipient; execute expands the message and builds the subject at
 * every trigger, so both show the event as it is at that moment. Sending is left to the queue.
 */
#include "events/XCEventActionMail.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "events/EventActionMailQueue.h"
#include "events/XCEventDriver.h"
#include "events/XCEventMessagingSupport.h"
#include "events/XCMSmtp.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlNode.h"

namespace {

// Appends the address unless it is refused or, with unique, already there.
void addMailRecipient(std::vector<XCString>& out, const XCWString& text, bool unique) {
    if (text.isEmpty())
        return;
    XCString address;
    wideToUtf8(address, text);
    if (!XCMSmtp::isSafeAddress(address.data())) {
        logMessage(LogErr,
                   L"Mail address refused: it starts with '-' or holds a blank, quote or control character");
        return;
    }
    // Compares the UTF-8 forms exactly, and only for addresses that come from users; a directly
    // listed address may repeat.
    if (unique && std::find(out.begin(), out.end(), address) != out.end())
        return;
    out.push_back(address);
}

} // namespace

XCEventActionMail::XCEventActionMail(XCEventDriver* owner, EventActionMailQueue* queue)
    : XCEventAction(owner), m_queue(queue) {}

bool XCEventActionMail::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"mail"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_message, L"message", L"");
    m_recipients.clear();
    static const EventActionRecipientSource kMailRecipients = {
        L"address", L"mail", "MAIL", L"mailLists", L"mailList", &XCEventMessagingSupport::mailList};
    // The flag fromUsers becomes the unique argument, which is why only users' addresses are
    // checked for duplicates.
    collectEventActionRecipients(node, kMailRecipients, [this](const XCWString& value, bool fromUsers) {
        addMailRecipient(m_recipients, value, fromUsers);
    });
    return !m_recipients.empty();
}

XCString XCEventActionMail::subject(int trigger) {
    const XCEventMessagingSupport* support = XCEventMessagingSupport::installed();
    XCWString text = support != nullptr ? support->programName() : XCWString(L"");
    text += L" - ";
    int id = 0;
    switch (trigger) {
    case OnActivate:
        id = 34154;
        break;
    case WhileActive:
        id = 34157;
        break;
    case OnDeactivate:
        id = 34156;
        break;
    case OnAcknowledge:
        id = 34155;
        break;
    // An unknown trigger keeps id at 0, so the subject ends after the program name and the dash.
    default:
        break;
    }
    if (id != 0)
        XCSafeFormat::append(text, getLanguageString(id),
                             XCSafeFormat::Params{XCSafeFormat::Param::ofText(eventDriver().name())});
    // Line breaks in a header would start new headers.
    std::wstring clean(text.data(), static_cast<size_t>(text.length()));
    // Each control character becomes one blank, so the length stays the same: a name holding a
    // carriage return and a line feed shows two blanks there.
    for (wchar_t& c : clean)
        if (c < 0x20 || c == 0x7F)
            c = L' ';
    text.assignChars(clean.data(), static_cast<int32_t>(clean.size()));
    XCString utf8;
    wideToUtf8(utf8, text);
    return utf8;
}

int XCEventActionMail::execute(int trigger) {
    XCWString body;
    eventDriver().expandText(body, m_message);
    XCString bodyUtf8;
    wideToUtf8(bodyUtf8, body);
    const XCString subjectUtf8 = subject(trigger);
    // The process's queue is asked for only when no queue was given to the constructor.
    EventActionMailQueue& queue = m_queue != nullptr ? *m_queue : EventActionMailQueue::process();
    return queueMailGroup(queue, m_recipients, subjectUtf8.data(), bodyUtf8.data());
}
