/*
 * Cuts an SMS text into messages and hands each to the modem sender. queueSmsGroup passes the
 * pieces of cutText to the base queue, whose sender thread calls sendPiece back. The process-wide
 * instance is made under a mutex and published through an atomic pointer, so later calls to
 * process() take no lock.
 */
#include "events/EventActionSmsQueue.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "events/EventActionSmsSendForOldLinux.h"
#include "events/XCEventMessagingSupport.h"
#include "events/system/SystemEventSmsSendMessageError.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"

namespace {
std::atomic<EventActionSmsQueue*> processSmsQueue{nullptr};
std::mutex processSmsQueueMutex;
} // namespace

EventActionSmsQueue::EventActionSmsQueue(EventActionSmsSend* sender)
    : m_sender(sender != nullptr ? sender : new EventActionSmsSendForOldLinux()) {}

EventActionSmsQueue::~EventActionSmsQueue() {
    // Must run here, while m_sender and this class's overrides still exist: the sender thread uses
    // both.
    shutdown(5000);
}

EventActionSmsQueue& EventActionSmsQueue::process() {
    EventActionSmsQueue* queue = processSmsQueue.load();
    if (queue != nullptr)
        return *queue;
    std::lock_guard<std::mutex> lock(processSmsQueueMutex);
    // Read again under the lock, as another thread may have made the queue since the first look.
    queue = processSmsQueue.load();
    if (queue == nullptr) {
        queue = new EventActionSmsQueue();
        processSmsQueue.store(queue);
    }
    return *queue;
}

bool EventActionSmsQueue::shutdownProcess(uint32_t timeoutMs) {
    EventActionSmsQueue* queue = processSmsQueue.load();
    return queue == nullptr || queue->shutdown(timeoutMs);
}

std::vector<XCString> EventActionSmsQueue::cutText(const char* utf8, bool forceBreakMessage) {
    std::vector<XCString> pieces;
    const char* text = utf8 != nullptr ? utf8 : "";
    const size_t length = std::strlen(text);
    size_t at = 0;
    // A 200-byte ASCII text gives pieces of 160 and 40 bytes; the do loop gives an empty text its
    // one piece.
    do {
        size_t end = at + kMessageBytes < length ? at + kMessageBytes : length;
        // Back off to the start of a character that the cut would split.
        while (end < length && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // Backing off over continuation bytes alone would end at the start and never advance, so
        // the full length is cut.
        if (end == at && at < length)
            end = at + kMessageBytes < length ? at + kMessageBytes : length;
        XCString piece;
        piece.assignChars(text + at, static_cast<int32_t>(end - at));
        pieces.push_back(piece);
        at = end;
    } while (at < length && !forceBreakMessage);
    return pieces;
}

bool EventActionSmsQueue::sendPiece(const XCString& destination, const XCString&, const XCString& piece) {
    return m_sender->send(destination.data(), piece.data());
}

int EventActionSmsQueue::sizeQueue() const {
    const XCEventMessagingSupport* support = XCEventMessagingSupport::installed();
    return support != nullptr ? support->smsSizeQueue() : 128;
}

void EventActionSmsQueue::postDropEvent() {
    // An exception must not leave: shutdown posts drop events too, and the destructor calls it.
    try {
        XCSystemEventsServer& server = XCSystemEventsServer::instance();
        server.post(new SystemEventSmsSendMessageError(), getLanguageString(38600));
    } catch (...) {
        logMessage(LogErr, L"SMS_SEND_MESSAGE_ERROR could not be recorded");
    }
}

int queueSmsGroup(EventActionSmsQueue& queue, const std::vector<XCString>& numbers, const char* text,
                  bool forceBreakMessage) {
    queue.queueGroup(numbers, XCString(""), EventActionSmsQueue::cutText(text, forceBreakMessage));
    return 1;
}
