#pragma once

#include <atomic>
#include <mutex>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class XCDriverConnection;
class XCHttpTaskProgress;
class XmlDocument;
class XmlNode;

// The base of every driver, reduced to what the communication lines call.
//
// Minimal: identity, status, the communication switch, the configuration
// keys id, name and commEnabled, the life-cycle calls and the device turn
// operations a line gives its devices. Everything else a driver offers
// (variable tables, data files, views) lives with the full driver base.
class XCDriver {
public:
    // Status values the lines give.
    enum : int {
        STATUS_OK = 1,
        STATUS_NOT_READ = 4,
        STATUS_LINE_DOWN = 18,
        STATUS_TIMEOUT = 34,
        STATUS_DISABLED = 257,
    };

    XCDriver();
    virtual ~XCDriver();
    XCDriver(const XCDriver&) = delete;
    XCDriver& operator=(const XCDriver&) = delete;

    virtual void setId(const wchar_t* id);
    virtual XCWString getId() const;
    virtual void setName(const wchar_t* name);
    virtual XCWString getName() const;

    virtual int getStatus() const;
    // A change to the TIMEOUT status is logged.
    virtual void setStatus(int status);
    virtual void setLastReadingTime(const XCDateTime& time);
    XCDateTime getLastReadingTime() const;

    virtual bool isCommEnabled() const;
    void setCommEnabled(bool enabled);

    // The keys "id", "name" and "commEnabled" (int, default 1) of the
    // driver's element. 1 on success, 0 for a null element.
    virtual int loadConfig(const XmlNode* element);
    virtual int saveConfig(XmlNode* element) const;
    // 1 when the element's "id" names this driver and, when asked, its
    // "driver" text is this driver's type.
    virtual bool matchesConfig(const XmlNode* element, bool compareType) const;

    virtual const wchar_t* getType() const = 0;

    // Life cycle of a device behind a line.
    virtual int start();
    virtual void stop();
    virtual void requestStop();
    virtual bool waitStopped(int mode);

    // One device turn: 1 asks to be called again within the same turn.
    virtual int pollStep(XCDriverConnection* line);
    virtual int writePendingValues(XCDriverConnection* line);
    virtual int prepareCycle(XCDriverConnection* line);
    virtual bool needsPrepareCycle() const;
    virtual bool hasPendingWrites() const;
    virtual void onStoreTick(const XCDateTime& time);

    // A request of the HTTP services aimed at this driver; 4097 unsupported.
    virtual int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                              XmlDocument* document);
    // 0 when the device answered as expected on that line.
    virtual int verifyIdentity(XCDriverConnection* line);

private:
    mutable std::mutex m_mutex; // id, name and last reading time
    XCWString m_id;
    XCWString m_name;
    XCDateTime m_lastReading;
    std::atomic<int> m_status;
    std::atomic<bool> m_commEnabled;
};
