/*
 * Sends mails through the group queue of the base class and keeps one such queue for the process.
 * queueMailGroup hands a mail over; the base's sender thread then calls sendPiece for the
 * recipients still to be served, and a group that is given up is reported through postDropEvent.
 * process creates the shared queue on demand, while shutdownProcess acts only on one that exists.
 * The mail account is looked up at each send, not when the mail is queued.
 */
#include "events/EventActionMailQueue.h"

#include <atomic>

#include "events/XCEventMessagingSupport.h"
#include "events/XCMSmtp.h"
#include "events/system/SystemEventEMailSendMessageError.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"

namespace {
std::atomic<EventActionMailQueue*> processMailQueue{nullptr};
std::mutex processMailQueueMutex;
} // namespace

EventActionMailQueue::~EventActionMailQueue() {
    // Must run here, while this class's overrides still exist: the sender thread calls sendPiece,
    // and dropped groups call postDropEvent.
    shutdown(5000);
}

EventActionMailQueue& EventActionMailQueue::process() {
    EventActionMailQueue* queue = processMailQueue.load();
    if (queue != nullptr)
        return *queue;
    std::lock_guard<std::mutex> lock(processMailQueueMutex);
    // Another thread may have created the queue while this one waited for the mutex.
    queue = processMailQueue.load();
    if (queue == nullptr) {
        queue = new EventActionMailQueue();
        processMailQueue.store(queue);
    }
    return *queue;
}

bool EventActionMailQueue::shutdownProcess(uint32_t timeoutMs) {
    EventActionMailQueue* queue = processMailQueue.load();
    return queue == nullptr || queue->shutdown(timeoutMs);
}

bool EventActionMailQueue::sendPiece(const XCString& destination, const XCString& subject,
                                     const XCString& piece) {
    const XCEventMessagingSupport* support = XCEventMessagingSupport::installed();
    if (support == nullptr) {
        logMessage(LogAlert, L"No mail account is set up");
        return false;
    }
    const XCEventMessagingSupport::MailAccount account = support->mailAccount();
    XCMSmtp smtp(account.host.data(), account.port);
    smtp.setFrom(account.from.data());
    // TLS goes together with authentication.
    if (account.authenticated) {
        smtp.setAuthentication(account.user.data(), account.password.data());
        smtp.setSsl(account.ssl ? 1 : 0);
        smtp.setTlsCertCheck(account.tlsCertCheck);
    }
    if (smtp.send(destination.data(), subject.data(), piece.data()))
        return true;
    logMessage(LogAlert, L"Calling 'Send' failed (status %d %s)", smtp.lastStatus(), smtp.errorText().data());
    return false;
}

// trimLocked calls this with the queue's mutex held, so it must not call back into the queue.
int EventActionMailQueue::sizeQueue() const {
    const XCEventMessagingSupport* support = XCEventMessagingSupport::installed();
    return support != nullptr ? support->mailSizeQueue() : 128;
}

// The destructor reaches this through shutdown, and an exception escaping from there would end the
// process; hence the catch-all.
void EventActionMailQueue::postDropEvent() {
    try {
        XCSystemEventsServer& server = XCSystemEventsServer::instance();
        server.post(new SystemEventEMailSendMessageError(), getLanguageString(37539));
    } catch (...) {
        logMessage(LogErr, L"EMAIL_SEND_MESSAGE_ERROR could not be recorded");
    }
}

int queueMailGroup(EventActionMailQueue& queue, const std::vector<XCString>& recipients, const char* subject,
                   const char* body) {
    // The body is the single piece, so three recipients make three sends. Null texts become empty
    // ones.
    queue.queueGroup(recipients, XCString(subject != nullptr ? subject : ""),
                     std::vector<XCString>{XCString(body != nullptr ? body : "")});
    return 1;
}
