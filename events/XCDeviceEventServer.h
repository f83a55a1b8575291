#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XmlDocument;
class XmlNode;

// Sends the events that devices raise (the charge points) as XML to the
// device-event listener of the application's preferences, and keeps the
// events that could not be delivered in the store "eventsLost" of the
// configuration file "default.xeve", from which a thread of its own sends
// them again.
//
// Only a 2xx answer counts as delivered; an undelivered entry stays in the
// store until a later pass delivers it, or the store is cleared. The store
// keeps at most 99 entries. Entries keep the listener element without its
// password, and are sent again only to the listener the preferences name
// at that moment, with its own credentials. Each save reads the file again
// and replaces only "eventsLost", so the event configuration saved there
// in the meantime stays as it is.
class XCDeviceEventServer : public XCInstancePointer<XCDeviceEventServer> {
public:
    static const int kStoreSize = 100;
    static const int kSendTries = 3;
    static constexpr uint32_t kRetryPauseMs = 250;
    static const uint32_t kResendPeriodMs = 300000;
    static const size_t kPostQueueSize = 1000;

    XCDeviceEventServer();
    virtual ~XCDeviceEventServer();
    XCDeviceEventServer(const XCDeviceEventServer&) = delete;
    XCDeviceEventServer& operator=(const XCDeviceEventServer&) = delete;

    // Reads the store of the configuration folder's "default.xeve". A file
    // that is present but does not read keeps the store in memory as it is
    // (false); true otherwise.
    bool load();
    // True when delivered (a 2xx answer), filtered out by the listener's
    // flags, or when no device listener is configured; false when the text
    // does not parse or the listener did not take it.
    bool sendDeviceEvent(const XCString& eventText);
    // Hands an event raised by a device (the text of an "event" element) to
    // the server's delivery thread, which sends the events one after the
    // other in the order posted, as sendDeviceEvent does, and keeps in the
    // store each one the listener did not take. The caller never waits for
    // the listener. At most kPostQueueSize events wait; more are dropped
    // and logged.
    void postEvent(const XCString& eventText);
    // Keeps an undelivered event with its listener element (without the
    // password) and starts the resend thread. Texts that do not parse are
    // not stored; a full store takes nothing.
    void storeLostEvent(const XCString& eventText, const XCString& listenerText);
    void clearLostEvents();
    // Starts the resend thread; false without a configured device listener.
    bool start();
    // Ends the resend and delivery threads (the destructor does it too);
    // posted events not yet sent are dropped.
    void stop();
    // One pass over the store: each entry is sent to the configured
    // listener and removed once delivered.
    void resendLostEvents();

    int freePlaces() const { return m_freePlaces.load(); }
    int lostEventCount();
    int state() const { return m_state.load(); }
    // The time between two resend passes (tests shorten it).
    void setResendPeriodMs(uint32_t ms) { m_resendPeriodMs.store(ms); }

private:
    void runResender();
    void runDelivery();
    // sendDeviceEvent's work: 1 delivered or not to be sent, 0 a text that
    // does not parse, -1 not taken by the listener (with the document sent
    // and the listener element, without its password).
    int deliver(const XCString& eventText, XCString& body, XCString& listener);
    // Writes the store into the file; the caller holds m_storeMutex. A file
    // that is present but does not read is never written over: false, and
    // the store stays in memory for the next save (said once until a save
    // holds).
    bool saveStore();
    XCWString storePath() const;
    int sendDocument(const XCString& body);

    std::atomic<int> m_freePlaces{kStoreSize};
    // Root "eventsLost"; guarded by m_storeMutex.
    std::unique_ptr<XmlDocument> m_store;
    std::mutex m_storeMutex;
    // Counts the clearings and loads, so that a pass that began before one
    // removes nothing after it.
    uint64_t m_generation = 0;
    // The store holds entries the file has not taken (its last save did not
    // hold): a load merges them with the file's own list instead of taking
    // the file's alone. Guarded by m_storeMutex.
    bool m_unsaved = false;
    std::atomic<int> m_state{4};
    std::atomic<uint32_t> m_resendPeriodMs{kResendPeriodMs};
    std::mutex m_threadMutex;
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    // Posted events and their delivery thread.
    std::mutex m_postMutex;
    std::condition_variable m_postWake;
    std::deque<XCString> m_posted;
    bool m_postStop = false;
    std::thread m_postThread;
};
