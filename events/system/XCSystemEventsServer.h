#pragma once

#include <atomic>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class SystemEvent;
class XmlNode;

// The recorder of the system events.
//
// For now it logs each posted event (level NOTICE) and counts the posts;
// the monthly system-event files come with the data files.
class XCSystemEventsServer : public XCInstancePointer<XCSystemEventsServer> {
public:
    XCSystemEventsServer() : XCInstancePointer(this) {}
    virtual ~XCSystemEventsServer() = default;

    // The recorder; throws Domain::CoreExceptionNS::CoreException (code 0)
    // when there is none.
    static XCSystemEventsServer& instance();

    // Records the event with the text and deletes it; throws
    // Domain::CoreExceptionNS::CoreException (code 0) for a null event.
    virtual void post(SystemEvent* event, const XCWString& text);

    // Reads "saveSystemEvents" ("T" switches writing to the monthly file
    // on); node may be null.
    void loadPreferences(const XmlNode* node);
    bool isSaving() const { return m_saving.load(); }

    unsigned long getPostCount() const { return m_posts.load(); }

private:
    std::atomic<bool> m_saving{false};
    std::atomic<unsigned long> m_posts{0};
};
