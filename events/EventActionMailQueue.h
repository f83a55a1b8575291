#pragma once

#include <vector>

#include "events/EventActionQueue.h"

// The process-wide queue of the mail actions: one group per mail, one
// piece (the body) sent to each recipient through XCMSmtp with the account
// of the installed messaging support. Dropped groups post
// EMAIL_SEND_MESSAGE_ERROR.
class EventActionMailQueue : public EventActionQueue {
public:
    EventActionMailQueue() = default;
    ~EventActionMailQueue() override;

    // The queue of the process, created on first use and never deleted (a
    // reload of the events keeps what is queued).
    static EventActionMailQueue& process();
    // Shuts the process queue down when it was ever created; false when its
    // thread did not end in time.
    static bool shutdownProcess(uint32_t timeoutMs);

protected:
    bool sendPiece(const XCString& destination, const XCString& subject, const XCString& piece) override;
    int sizeQueue() const override;
    void postDropEvent() override;
    const wchar_t* kindName() const override { return L"eMail"; }
};

// Queues a mail (subject and body in UTF-8) for the recipients; 1.
int queueMailGroup(EventActionMailQueue& queue, const std::vector<XCString>& recipients, const char* subject,
                   const char* body);
