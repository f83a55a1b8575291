#pragma once

#include <memory>
#include <vector>

#include "events/EventActionQueue.h"

class EventActionSmsSend;

// The process-wide queue of the SMS actions: a text is cut into messages
// of at most 160 bytes, each sent to every number through the modem sender.
// Dropped groups post SMS_SEND_MESSAGE_ERROR.
class EventActionSmsQueue : public EventActionQueue {
public:
    static constexpr int kMessageBytes = 160;

    // Takes the sender; null uses EventActionSmsSendForOldLinux.
    explicit EventActionSmsQueue(EventActionSmsSend* sender = nullptr);
    ~EventActionSmsQueue() override;

    // The queue of the process, created on first use and never deleted.
    static EventActionSmsQueue& process();
    static bool shutdownProcess(uint32_t timeoutMs);

    // The messages of a text: pieces of at most 160 bytes, never cut inside
    // a UTF-8 character; only the first one with forceBreakMessage. An
    // empty text gives one empty message.
    static std::vector<XCString> cutText(const char* utf8, bool forceBreakMessage);

protected:
    bool sendPiece(const XCString& destination, const XCString& subject, const XCString& piece) override;
    int sizeQueue() const override;
    void postDropEvent() override;
    const wchar_t* kindName() const override { return L"SMS"; }

private:
    std::unique_ptr<EventActionSmsSend> m_sender;
};

// Queues the text for the numbers, cut as above; 1.
int queueSmsGroup(EventActionSmsQueue& queue, const std::vector<XCString>& numbers, const char* text,
                  bool forceBreakMessage);
