#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/framework/XCTelvaroDriver.h"
#include "engine/TelvaroSetupDiskFreeLimits.h"
#include "foundation/codec/XCGuid.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XCDriverTypeTable;
class XmlDocument;
class XmlNode;

// The process-wide settings: folders of the installation, the program's
// identity and variant, the HTTP port, credentials and connection limit, the
// locale, the disk limits, the user-parameter document and the identifier of
// the loaded application.
//
// The constructor sets the defaults; the engine file, the program file and
// the application load overwrite them. There is one instance, built first by
// the engine root and destroyed last; getInstance reaches it.
class XCTelvaroSetup : public TelvaroSetupDiskFreeLimits,
                       public DriverSettings,
                       public XCInstancePointer<XCTelvaroSetup> {
public:
    using XCInstancePointer<XCTelvaroSetup>::getInstance;

    // Variant bits of the program code word.
    static const uint32_t kLocalVariantBit = 0x4000000;
    static const uint32_t kParkingVariantBit = 0x2000000;

    // The splash screen the clients show while they start: picture, size,
    // and position and colour (24-bit, red in the low byte) of the version
    // text drawn on it.
    struct Splash {
        XCWString image;
        int width = 0;
        int height = 0;
        int versionX = 0;
        int versionY = 0;
        uint32_t versionColour = 0;
    };

    // The mail account of the mail sender (texts in UTF-8).
    struct SmtpSettings {
        XCString from;
        XCString server;
        int port = 0;
        bool authenticated = false;
        bool ssl = false;
        // "tlsCertCheck" "F" opts out of checking the server's certificate
        // (a server with a self-signed one); checked otherwise.
        bool tlsCertCheck = true;
        XCString user;
        XCString password; // the decoded bytes
        int sizeQueue = 128;
        bool configured = false;
    };

    // The server that answers tag-access questions of charge points.
    struct AuthorizationServer {
        XCWString ip;
        int port = 0;
        XCWString user;
        XCWString password;
        XCWString name;
        XCWString id;
        XCWString uri;
    };

    // The remote listener the device-event server sends events to; an event
    // goes out when its type shares a bit with flags.
    struct EventListener {
        XCWString name;
        XCWString id;
        XCWString ip;
        int socket = 0;
        XCWString uri;
        XCWString user;
        XCWString password;
        uint32_t flags = 0;
    };

    XCTelvaroSetup();
    ~XCTelvaroSetup() override;

    // Preferences of the application document. Each loader takes its
    // element ("preferences/smtp", "preferences/sms", "preferences/rss",
    // "preferences/authorizationServer", the first
    // "preferences/deviceListeners/deviceListener") or null; null returns
    // false and changes nothing but the cleared "configured" flag of mail
    // and SMS.
    bool loadSmtpSettings(const XmlNode* node);
    bool loadSmsSettings(const XmlNode* node);
    bool loadRssSettings(const XmlNode* node);
    bool loadAuthorizationServer(const XmlNode* node);
    bool loadEventListener(const XmlNode* node);
    // The listener element read into out with the same defaults, without
    // touching the setup's current listener (safe from any thread).
    bool readEventListener(const XmlNode* node, EventListener& out) const;

    SmtpSettings getSmtpSettings() const;
    int getSmsSizeQueue() const;
    bool isSmsConfigured() const;
    bool isRssActive() const;
    int getRssItems() const;
    XCWString getRssUrl() const;

    // Authorization server and default event listener: the setters store
    // the record and write it into the application document.
    virtual bool setAuthorizationServer(const AuthorizationServer& server);
    virtual void getAuthorizationServer(AuthorizationServer& out) const;
    // True for an address other than the loop-back one, or for the loop-back
    // address with a port above 0 that is not our own HTTP port.
    virtual bool isAuthorizationServerRemote() const;
    virtual bool resetAuthorizationServer();
    virtual bool setEventListener(const EventListener& listener);
    virtual void getEventListener(EventListener& out) const;
    virtual bool resetEventListener();

    // Storage in the application document; each ends with its save.
    bool saveAuthorizationServer();
    bool saveEventListener();
    // Removes the "deviceListener" whose "id" is the node's "id"; false,
    // without saving, when there is none.
    bool removeDeviceListener(const XmlNode* listener);
    // Removes "preferences/deviceListeners" with all its listeners and
    // saves; false when the save failed.
    bool removeAllDeviceListeners();
    // The "deviceListener" below preferences/deviceListeners whose "id" is
    // id; null when there is none.
    static XmlNode* findDeviceListener(XmlNode* preferences, const XCWString& id);
    // The application document has "preferences/deviceListeners".
    bool hasDeviceListeners() const;

    // The credentials of a peer's anonymous login, the default user and
    // password of the authorization server and of the event listener.
    XCWString getAnonymousUser() const;
    void setAnonymousUser(const XCWString& user);
    XCWString getAnonymousPassword() const;
    void setAnonymousPassword(const XCWString& password);

    // Disk limits.
    void setDiskFreeSpace(int64_t bytes) override { m_diskFreeSpace = bytes; }
    int64_t getDiskFreeSpace() const override { return m_diskFreeSpace; }
    void setPercentDataRemove(float share) override { m_percentDataRemove = share; }
    float getPercentDataRemove() const override { return m_percentDataRemove; }

    // Folders; each ends with a separator. A reload of the engine file sets
    // them again while poll and request threads read them: the getters
    // answer a copy taken under m_foldersMutex.
    XCWString getCfgPath() const override { return lockedCopy(m_cfgPath); }
    void setCfgPath(const XCWString& path) { replaceIfChanged(m_cfgPath, path); }
    XCWString getDataPath() const override { return lockedCopy(m_dataPath); }
    void setDataPath(const XCWString& path) { replaceIfChanged(m_dataPath, path); }
    XCWString getImagesPath() const { return lockedCopy(m_imagesPath); }
    void setImagesPath(const XCWString& path) { replaceIfChanged(m_imagesPath, path); }
    XCWString getTempPath() const { return lockedCopy(m_tempPath); }
    void setTempPath(const XCWString& path) { replaceIfChanged(m_tempPath, path); }
    XCWString getTempImagesPath() const { return lockedCopy(m_tempImagesPath); }
    void setTempImagesPath(const XCWString& path) { replaceIfChanged(m_tempImagesPath, path); }
    XCWString getLanguagePath() const { return lockedCopy(m_languagePath); }
    void setLanguagePath(const XCWString& path) { replaceIfChanged(m_languagePath, path); }
    XCWString getResourcesPath() const { return m_resourcesPath; }

    // Program identity.
    const XCWString& getProgramName() const { return m_programName; }
    void setProgramName(const XCWString& name) { m_programName = name; }
    const XCWString& getCompanyName() const { return m_companyName; }
    void setCompanyName(const XCWString& name) { m_companyName = name; }
    const XCWString& getCompanyUrl() const { return m_companyUrl; }
    void setCompanyUrl(const XCWString& url) { m_companyUrl = url; }
    const XCWString& getOnlineHelpUrl() const { return m_onlineHelpUrl; }
    void setOnlineHelpUrl(const XCWString& url) { m_onlineHelpUrl = url; }
    const XCWString& getUpdateServiceUrl() const { return m_updateServiceUrl; }
    void setUpdateServiceUrl(const XCWString& url) { m_updateServiceUrl = url; }
    const XCWString& getClientIcon() const { return m_clientIcon; }
    void setClientIcon(const XCWString& icon) { m_clientIcon = icon; }
    uint32_t getProgramCode() const { return m_programCode; }
    // The parking bit of the code also chooses the variant of the driver
    // types (which types are available, the icons of "COM_UDP").
    void setProgramCode(uint32_t code);
    const Splash& getSplash() const { return m_splash; }
    void setSplash(const Splash& splash) { m_splash = splash; }

    // 1 in the parking variant, else 0.
    int isParkingProduct() const override { return (m_programCode & kParkingVariantBit) ? 1 : 0; }
    // The local variant: the HTTP server listens on the loop-back address
    // only and never on port 80.
    bool isLocalProduct() const override { return (m_programCode & kLocalVariantBit) != 0; }

    // HTTP and identities. The port and the limit are set again by a reload
    // of the engine file while requests read them.
    int getHttpPort() const { return m_httpPort.load(); }
    void setHttpPort(int port) { m_httpPort.store(port); }
    int getMaxHttpConnections() const { return m_maxHttpConnections.load(); }
    void setMaxHttpConnections(int limit) { m_maxHttpConnections.store(limit); }
    // The HTTP credentials are written by the engine-file handlers and read
    // by request threads (the security manager's reload): every access is
    // locked, and the pair forms give a user and the password that belongs
    // to it, never one of an earlier pair.
    XCWString getHttpUser() const {
        std::lock_guard<std::mutex> guard(m_credentialsMutex);
        return m_httpUser;
    }
    void setHttpUser(const XCWString& user) {
        std::lock_guard<std::mutex> guard(m_credentialsMutex);
        m_httpUser = user;
    }
    XCWString getHttpPassword() const {
        std::lock_guard<std::mutex> guard(m_credentialsMutex);
        return m_httpPassword;
    }
    void setHttpPassword(const XCWString& password) {
        std::lock_guard<std::mutex> guard(m_credentialsMutex);
        m_httpPassword = password;
    }
    void getHttpCredentials(XCWString& user, XCWString& password) const {
        std::lock_guard<std::mutex> guard(m_credentialsMutex);
        user = m_httpUser;
        password = m_httpPassword;
    }
    void setHttpCredentials(const XCWString& user, const XCWString& password) {
        std::lock_guard<std::mutex> guard(m_credentialsMutex);
        m_httpUser = user;
        m_httpPassword = password;
    }
    const XCWString& getSystemUserName() const { return m_systemUserName; }
    void setSystemUserName(const XCWString& name) { m_systemUserName = name; }
    const XCWString& getSystemUserPassword() const { return m_systemUserPassword; }
    void setSystemUserPassword(const XCWString& password) { m_systemUserPassword = password; }

    // Locale; set again by a reload of the engine file, as the folders.
    XCWString getTimeZoneName() const { return lockedCopy(m_timeZoneName); }
    void setTimeZoneName(const XCWString& name) { replaceIfChanged(m_timeZoneName, name); }
    XCWString getConfiguredLanguage() const { return lockedCopy(m_configuredLanguage); }
    void setConfiguredLanguage(const XCWString& code) { replaceIfChanged(m_configuredLanguage, code); }
    const XCWString& getCurrentLanguage() const { return m_currentLanguage; }
    void setCurrentLanguage(const XCWString& code) { m_currentLanguage = code; }

    // The user-parameter catalogue, root "users".
    XmlDocument& getUsersDocument() { return *m_usersDocument; }
    const XmlDocument& getUsersDocument() const { return *m_usersDocument; }

    // The identifier of the loaded application, renewed at every load.
    const XCGuid& getSystemId() const { return m_systemId; }
    void renewSystemId();

    // Baud-search speeds 4800, 9600, 19200, 38400, 57600 and 115200 bit/s,
    // by index 0 to 5 (kBaudSearchSpeeds of DriverSettings).
    bool isBaudSearchEnabled(int index) const;
    // The six switches, as the drivers read them.
    bool getBaudSearchSpeeds(bool (&enabled)[kBaudSearchSpeeds]) const override;
    void setBaudSearchEnabled(int index, bool enabled);
    // Sets the six speeds from a request text: all of them when the text
    // does not hold "bps4800", otherwise each one whose "bps<rate>=T" switch
    // the text holds.
    void setBaudSearchFromText(const char* text);

    ParkingSettings getParkingSettings() const override {
        std::lock_guard<std::mutex> guard(m_parkingMutex);
        return m_parking;
    }
    void setParkingSettings(const ParkingSettings& settings) override {
        std::lock_guard<std::mutex> guard(m_parkingMutex);
        m_parking = settings;
    }
    // A copy of the device element of the loaded application document.
    bool copyDeviceNode(const XCWString& idOrName, XmlDocument& out) const override;

    // Driver types. Codes run from 0 to 250; every code is available except
    // 6, 12, 194 and 244, 164 outside the parking variant only and 245 in
    // the parking variant only. The queries answer from the driver-type
    // table, which the constructor fills; a name the driver-type index does
    // not hold is logged at level ERR and answered with the default.
    static const int kDriverTypeCount = 251;

    // The driver-type table of the process, owned by this object.
    XCDriverTypeTable& getDriverTypes() { return *m_driverTypes; }
    const XCDriverTypeTable& getDriverTypes() const { return *m_driverTypes; }

    // The code of a type name; -1, logged at level ERR, for a name the
    // driver-type index does not hold.
    int findDriverTypeIndex(const XCWString& name) const;
    bool isDriverTypeCodeAvailable(int code) const;
    bool isDriverTypeAvailable(const XCWString& name) const;
    // The type name of an available code (empty otherwise).
    XCWString getDriverTypeText(int code) const;
    XCWString getDriverTypeTextByType(const XCWString& name) const;
    // The name the program file gives the type, for every code from 0 to
    // 250 (empty otherwise): shown in the box's language where it is a text
    // id (XCDriverTypeTable::getDriverDisplayName), and as written.
    XCWString getDriverDisplayName(int code) const;
    XCWString getDriverDisplayNameByType(const XCWString& name) const override;
    XCWString getDriverNameAsWritten(int code) const;
    XCWString getDriverNameAsWrittenByType(const XCWString& name) const override;
    // Family of an available type ("OTHERS").
    XCWString getDriverFamily(int code) const;
    XCWString getDriverFamilyByType(const XCWString& name) const;
    // The 16, 50 and 100 pixel icons of an available type (the
    // "SYSTEM-null" icons).
    XCWString getDriverImageLittle(int code) const;
    XCWString getDriverImageLittleByType(const XCWString& name) const;
    XCWString getDriverImageMedium(int code) const;
    XCWString getDriverImageMediumByType(const XCWString& name) const;
    XCWString getDriverImageLarge(int code) const;
    XCWString getDriverImageLargeByType(const XCWString& name) const;
    // The 100-pixel icon when large, else the 16-pixel one.
    XCWString getDriverImage(int code, bool large) const;
    XCWString getDriverImageByType(const XCWString& name, bool large) const;
    // View flags of an available type (false); the HTML5 monitor view only
    // for codes up to 244.
    bool hasAnalogView(int code) const;
    bool hasAnalogViewByType(const XCWString& name) const;
    bool hasTextView(int code) const;
    bool hasTextViewByType(const XCWString& name) const;
    bool hasAdvancedView(int code) const;
    bool hasAdvancedViewByType(const XCWString& name) const;
    bool hasHTML5MonitorView(int code) const;
    bool hasHTML5MonitorViewByType(const XCWString& name) const;
    // The connections of an available type (null).
    const XCTelvaroDriver::ConnectionList* getDriverConnections(int code) const;
    const XCTelvaroDriver::ConnectionList* getDriverConnectionsByType(const XCWString& name) const;
    // The child types an available type accepts, with their maximum counts
    // (empty).
    XCTelvaroDriver::AllowedDriverMap getDriverAllowedChildren(int code) const;
    XCTelvaroDriver::AllowedDriverMap getDriverAllowedChildrenByType(const XCWString& name) const;
    // The model number for every code from 0 to 250 (-1).
    int getDriverTableEntryField(int code) const;
    int getDriverTableEntryFieldByType(const XCWString& name) const;
    // The record of the name's code, available or not; null for a name the
    // index does not hold.
    const XCTelvaroDriver* getDriverTableEntry(const XCWString& name) const;
    // Size 0, 1, 2: the 16, 50, 100 pixel icon, each with its default for a
    // type that is not available; any other size gives null.
    const wchar_t* getDriverImageBySize(const XCWString& name, int size) const;

    // Reads the program file's "drivers" list (display names) and "users"
    // catalogue from its root element. False, changing no more than the
    // cleared display names, when the root has no "drivers".
    bool loadProgramDrivers(const XmlNode& programRoot);

    // Empties and removes the temporary configuration and images folders;
    // failures are ignored.
    void clearTempFolders();

private:
    XCWString lockedCopy(const XCWString& text) const {
        std::lock_guard<std::mutex> guard(m_foldersMutex);
        return text;
    }
    void replaceIfChanged(XCWString& target, const XCWString& text) {
        std::lock_guard<std::mutex> guard(m_foldersMutex);
        if (!(target == text))
            target = text;
    }

    int64_t m_diskFreeSpace;
    float m_percentDataRemove;

    // Guards the folders and the locale names that a reload sets again.
    mutable std::mutex m_foldersMutex;
    XCWString m_cfgPath;
    XCWString m_dataPath;
    XCWString m_imagesPath;
    XCWString m_tempPath;
    XCWString m_tempImagesPath;
    XCWString m_languagePath;
    XCWString m_resourcesPath;

    XCWString m_programName;
    XCWString m_companyName;
    XCWString m_companyUrl;
    XCWString m_onlineHelpUrl;
    XCWString m_updateServiceUrl;
    XCWString m_clientIcon;
    uint32_t m_programCode;
    Splash m_splash;

    std::atomic<int> m_httpPort;
    std::atomic<int> m_maxHttpConnections;
    XCWString m_httpUser;
    XCWString m_httpPassword;
    mutable std::mutex m_credentialsMutex;
    XCWString m_systemUserName;
    XCWString m_systemUserPassword;

    XCWString m_timeZoneName;
    XCWString m_configuredLanguage;
    XCWString m_currentLanguage;

    std::unique_ptr<XmlDocument> m_usersDocument;
    XCGuid m_systemId;
    bool m_baudSearch[kBaudSearchSpeeds];
    // The parking settings, set by a load while drivers read them.
    mutable std::mutex m_parkingMutex;
    ParkingSettings m_parking;
    std::unique_ptr<XCDriverTypeTable> m_driverTypes;

    // Guards the preference groups, which HTTP workers replace while other
    // threads read them.
    mutable std::mutex m_preferencesMutex;
    SmtpSettings m_smtp;
    int m_smsSizeQueue;
    bool m_smsConfigured;
    bool m_rssActive;
    int m_rssItems;
    XCWString m_rssUrl;
    AuthorizationServer m_authorizationServer;
    EventListener m_eventListener;
    XCWString m_anonymousUser;
    XCWString m_anonymousPassword;
};
