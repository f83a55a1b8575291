#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/sys/TimedMutex.h"
#include "foundation/xml/XmlDocument.h"

class XCHttpResponse;

// The progress publisher of a long HTTP operation. While the service works,
// a thread of the publisher writes, about every 50 ms, one multipart part
// "taskBlock" with the percentage done, a title and a description into the
// answer; when the work ends the service stops the publisher and writes the
// last part with its result document.
//
// A part:
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?><taskBlock>
//   <percentDone>12.50</percentDone><estimatedTimeToFinish>
//   </estimatedTimeToFinish><title><text>TITLE</text></title>
//   <description><text>DESCRIPTION</text></description></taskBlock>
// (without line breaks). A title or description is inner XML: a text
// beginning with "<text" is taken as it stands, a text id ("IDS_...")
// becomes a "textId" element, any other text an escaped "textStr" element.
// Two descriptions alternate every alternation period.
//
// The mutex serialises the setters and the writing of a part, so a part
// never mixes old and new texts; the service writes to the response only
// before start and after stop. A part that cannot be written (the client
// has gone) ends the thread: nothing more is written and clientGone tells
// the service.
//
// The lines and devices report their progress through the text-id setters;
// test doubles override them.
class XCHttpTaskProgress {
public:
    enum State { STARTING = 1, RUNNING = 2, STOP_REQUESTED = 3, STOPPED = 4 };
    static constexpr int kPartIntervalMs = 50;
    static constexpr int kLockWaitMs = 40;
    static constexpr int kStartWaitMs = 5000;

    // A null response publishes nothing (the setters still record).
    explicit XCHttpTaskProgress(XCHttpResponse* response = nullptr, const wchar_t* rootName = L"result");
    virtual ~XCHttpTaskProgress();
    XCHttpTaskProgress(const XCHttpTaskProgress&) = delete;
    XCHttpTaskProgress& operator=(const XCHttpTaskProgress&) = delete;

    // Starts the thread; 0, or an error code when it cannot be made (the
    // service then goes on without progress parts). Nothing when running.
    int start();
    // Stops the thread and waits for it; nothing when it does not run.
    void stop();
    // stop, then the last part with the result document (without
    // declaration) and the closing boundary; the result of endMultipart.
    bool finish();

    virtual void setPercentDone(double percent);
    double getPercentDone() const;
    // The inner XML of the (first) description as the next part carries it.
    std::string getDescriptionXml() const;
    void setEstimatedTimeToFinish(int value);
    void setTitle(const char* utf8);
    void setTitle(const wchar_t* text);
    void setDescriptions(const char* a, const char* b);
    void setDescription(const wchar_t* text);
    void setDescriptions(const wchar_t* a, const wchar_t* b);
    void setAlternationPeriod(int ms);

    // The text-id forms the drivers use.
    virtual void setTitle(int textId);
    virtual void setDescription(int textId);
    virtual void setDescriptions(int firstTextId, int secondTextId, int periodMs);

    int getState() const { return m_state.load(); }
    // A part could not be written: the client has gone.
    bool clientGone() const { return m_clientGone.load(); }
    // Progress parts written so far.
    int getPartCount() const { return m_parts.load(); }

    // The document of the last part, filled by the service.
    XmlDocument resultDocument;

    // The inner XML of a title or description made from a UTF-8 text.
    static void makeInnerXml(std::string& out, const char* utf8);

private:
    void run();
    bool writePart(bool showA);

    XCHttpResponse* m_response;
    mutable TimedMutex m_mutex;
    std::string m_percentText;
    double m_percent;
    std::string m_estimateText;
    std::string m_title;
    std::string m_descriptionA;
    std::string m_descriptionB;
    int m_alternationMs;
    std::atomic<int> m_state;
    std::atomic<bool> m_clientGone;
    std::atomic<int> m_parts;
    std::thread m_thread;
};
