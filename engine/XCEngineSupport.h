#pragma once

#include "foundation/sys/XCInstancePointer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/text/XCStringT.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"

class XCTelvaroSetup;
class DefaultXCFG;
class EngineViewSetupSource;
class XCSystemUsersSupport;
class XCGUsersSupport;
class EngineChargeAccessDirectory;
class XCSystemEventsServer;
class XCEventServer;
class EngineDriverApplicationHooks;
class XCCommSystem;
class XCScadaServer;
class XCReportServer;
class XCTelvaroGuids;
class XCDeviceEventServer;
class EngineEventsCatalog;
class EngineEventTraffic;
class XCEngineLock;
class EngineMessagingSupport;
class XCEngineHttpHooks;
class XCDeviceTableBuilders;
class XCEngineCommandBusFactory;
class XmlNode;
class XmlDocument;
class XCHttpTaskProgress;

// The files of the configuration folder that the loaders of a start and a
// reload read beside those the requests name (bits of the same set as
// XCConfigFile's, which the requests ask for as kEveryConfigFile).
enum XCLoadedConfigFile : unsigned {
    kEventsConfigFile = 16u,     // "default.xeve": the events (and the lost device events)
    kTimeTablesConfigFile = 32u, // "default.xtmt": the events' time tables
    kParkingConfigFile = 64u,    // "default.xpark": the car park's counters and events, and their rights
    kLoadedCfgFolderFiles =
        kCfgFolderConfigFiles | kEventsConfigFile | kTimeTablesConfigFile | kParkingConfigFile,
};

// The root object of the engine. The process builds exactly one; its
// constructor builds every engine-wide service in a fixed order (setup
// object, application document, system users, user groups, system-event
// recorder, event server, communication system, SCADA and report services,
// HTTP server, resource GUID table, device-event server, engine lock) and
// its destructor takes them down in the reverse order.
//
// Its operations read the engine file, load the application, start, stop
// and reload the engine, and start, stop and restart the HTTP server.
class XCEngineSupport : public XCInstancePointer<XCEngineSupport> {
public:
    // The version the application document is brought to and the server
    // reports.
    static const wchar_t* const kVersion;
    // The base folder of the installation and the engine file in it.
    static const wchar_t* const kBaseFolder;
    static const wchar_t* const kEngineFile;

    XCEngineSupport();
    virtual ~XCEngineSupport();
    XCEngineSupport(const XCEngineSupport&) = delete;
    XCEngineSupport& operator=(const XCEngineSupport&) = delete;

    // The engine, null before construction and after destruction.
    using XCInstancePointer<XCEngineSupport>::getInstance;

    // The request callback handed to the HTTP server at its next start, and
    // its tests of the heads that ask for long answers and of those that
    // forward.
    void setHttpCallback(XCHttpRequestCallback callback, XCHttpLongAnswerTest longAnswers = nullptr,
                         XCHttpForwardTest forwards = nullptr) {
        m_httpCallback = callback;
        m_httpLongAnswers = longAnswers;
        m_httpForwards = forwards;
    }

    // Reads the engine file (creating it with defaults when it is missing or
    // unreadable) and applies it to the setup object, the time zone and the
    // currency. False only when no usable HTTP port can be found for the
    // local variant.
    bool loadEngineCfg();
    // Stores new HTTP values in the engine file and the setup object and
    // restarts the HTTP server a moment later. passwordBase64 is the base64
    // form of the password, as the file keeps it. False, with nothing
    // written, when the new port cannot be used.
    // False, with nothing applied, when the engine file cannot be saved.
    bool setEngineConfig(int port, const XCWString& user, const XCWString& passwordBase64);
    // Loads the engine file's zone as the process zone. A zone that does not
    // load is named once (which zone, why) and the daemon runs in UTC, which
    // it reports as its zone; a zone that loads again is named too.
    void applyConfiguredTimeZone(const XCWString& name);

    // Loads the whole application from the configuration folder (and then
    // names the files its devices' views need and cannot use).
    void loadApplication();
    // Names once a file the views of the loaded devices need and cannot use
    // (the Generic Modbus families file), as their first view would; the
    // start asks again once the view builders are registered, which the
    // start's loadApplication comes before.
    void nameUnusableViewFiles();
    // Applies the application's unit set-ups (a copy taken under the
    // document's shared hold) to the drivers: the
    // "unitSetups/globalSetup" to every field and virtual driver, then each
    // "unitSetup" to the driver its "driverId" names (a later entry
    // overrides what an earlier one set); each driver touched gets a new
    // change GUID. Entries naming no driver are skipped.
    void loadUnitSetups();
    // Starts the communication system and the event server; with post the
    // SYSTEM_START event is recorded.
    void startEngine(bool post);
    // Stops them; with post the SYSTEM_STOP event is recorded.
    void stopEngine(bool post, bool stopLines);
    // Stops the engine, rereads what is asked, loads the application and
    // starts the engine again.
    void reload(bool rereadEngineFile, bool reloadLanguage);
    // Why the engine file cannot be used, as "<file>: <reason>" (the file as
    // the daemon names it, e.g. "/mnt/f1/engine.xml: not a well-formed XML
    // document"); empty when it is a regular file that can be read and
    // parsed, or is absent (loadEngineCfg then creates it). The start ends
    // on it before loadEngineCfg, which would replace the file by defaults.
    XCString engineFileRefusal() const;
    // The same for "default.xcfg", "security.xcfg", "users.xcfg", the
    // events "default.xeve", their time tables "default.xtmt" and the car
    // park's "default.xpark" of the configuration folder (known once the
    // engine file is loaded), the first that cannot be used; loading the
    // application would replace an unusable "default.xcfg" by an empty one,
    // the upgrade would write a new "users.xcfg" over an unusable one, an
    // unusable events file would leave the daemon with no event at all, and
    // an unusable car park file with its counters' defaults and no right
    // over its counters and events.
    XCString applicationFilesRefusal() const;
    // Why a reload of the configuration would lose it: engineFileRefusal,
    // else applicationFilesRefusal, else a driver description of the shared
    // folder that does not read as the start read it, else the first file
    // of the virtual drivers ("default.xcal", "zones.xcfg", the "*.xdct"
    // files) that cannot
    // be used (a start goes on without such a file; a reload keeps the
    // drivers in force instead of dropping them); empty when every file a
    // reload reads can be used or is absent (a reload then treats it as a
    // start does).
    XCString reloadRefusal() const;
    // What the last load of the application made of the virtual drivers'
    // files, e.g. "2 calculated variables groups, 1 zone, 0 discriminators".
    // Read while the engine is busy, as the load itself runs.
    XCString loadedSummary() const;
    // The first of the files (XCConfigFile and XCLoadedConfigFile bits: the
    // engine file first, then those of the configuration folder in the
    // order of their bits) that cannot be used, as unusableFileReason says;
    // the three above ask it for theirs.
    XCString configFileRefusal(unsigned files) const;
    // Restarts the engine after an editor import that asked for it: stops
    // the engine; with stopLines deletes every driver and runs the line
    // set-up of the new "default.xcfg" (reporting through progress and
    // writing its warnings into answer); reloads the application, marks the
    // answer valid, re-creates the log system and starts the engine.
    void applySetupCommSystem(XCHttpTaskProgress& progress, bool stopLines, XmlDocument& answer);
    // Reads the application document again from the configuration folder
    // while the engine keeps running (requests reading it are waited for).
    void reloadApplicationDocument();

    // Starts the HTTP server on the configured port with that many
    // connection workers; false when it cannot listen, after logging
    // httpStartFailureText.
    bool startHttpServer(int connectionLimit);
    // Where the HTTP server listens, as "address:port" (e.g. "127.0.0.1:8080").
    XCString httpListeningText() const;
    // Why the last start of the HTTP server failed, as one line without its
    // end, e.g. "Cannot listen on 127.0.0.1:8080: Address already in use".
    XCString httpStartFailureText() const;
    void stopHttpServer();
    // After one second, stops the HTTP server and starts it again with the
    // last connection limit, so that the answer to the request that asked
    // for it goes out on the old server first.
    void restartHttpServerAsync();
    // Waits for a pending restart to finish.
    void waitForHttpRestart();

    int getHttpConnectionLimit() const { return m_httpConnectionLimit; }
    // The users of "users.xcfg" (null after destruction began).
    const XCSystemUsersSupport* getSystemUsers() const { return m_systemUsers.get(); }
    XCHttpServer& getHttpServer() { return *m_httpServer; }

    // The application document.
    virtual void clearDefaultCfg();
    virtual bool loadDefaultCfgFile(const XCWString& path);
    virtual void setDefaultCfgPath(const XCWString& path);
    // A new root (the document is marked modified).
    virtual XmlNode* createDefaultCfgRoot(const wchar_t* name);
    // A new child of the root (the document is marked modified).
    virtual XmlNode* addDefaultCfgNode(const wchar_t* name);
    virtual bool hasDefaultCfgNode(const wchar_t* path);
    virtual XmlNode* findDefaultCfgNode(const wchar_t* path);
    virtual void setDefaultCfgModified();
    // True when the document was not modified or was saved; a failed save
    // is logged and leaves the document marked modified.
    virtual bool saveDefaultCfgIfModified();

private:
    // The engine file's "port": its number, or the default (80) for an empty
    // text, 0 or a value that is no port, the last named on the error
    // output at each load (with the port the server listens on instead: serving, when
    // the server runs already and a reload reads the file, else the
    // default).
    int configuredPort(const XmlNode& root, bool local, int serving);
    void loadDefaultCfg();
    // After a reload read the engine file: a language it names other than
    // the one whose texts are in force is named as kept until a restart,
    // at each such reload (a reload does not load the language tables
    // again).
    void nameKeptLanguage();
    // A digest of the application's devices ("commSystem" and
    // "deviceGroups") as loaded last.
    uint64_t devicesDigest() const;
    // A digest of the users and rights ("users.xcfg" and "security.xcfg"
    // as they are on disk).
    uint64_t rightsDigest() const;
    // Apply a copy of the application's "preferences" (null when it has
    // none) and of its "preferences/diskManager".
    void loadPreferences(const XmlNode* preferences);
    void loadDiskManager(const XmlNode* manager);

    std::unique_ptr<XCTelvaroSetup> m_setup;
    std::unique_ptr<DefaultXCFG> m_defaultCfg;
    std::unique_ptr<XCSystemUsersSupport> m_systemUsers;
    std::unique_ptr<XCGUsersSupport> m_userGroups;
    std::unique_ptr<XCSystemEventsServer> m_systemEvents;
    std::unique_ptr<XCEventServer> m_eventServer;
    std::unique_ptr<XCCommSystem> m_commSystem;
    std::unique_ptr<XCScadaServer> m_scadaServer;
    std::unique_ptr<XCReportServer> m_reportServer;
    std::unique_ptr<XCHttpServer> m_httpServer;
    std::unique_ptr<XCTelvaroGuids> m_guids;
    // devicesDigest at the last load of the application (0 before the
    // first).
    uint64_t m_loadedDevicesDigest = 0;
    // rightsDigest at the last load of the application (0 before the
    // first).
    uint64_t m_loadedRightsDigest = 0;
    std::unique_ptr<XCDeviceEventServer> m_deviceEvents;
    std::unique_ptr<XCEngineLock> m_engineLock;
    std::unique_ptr<EngineMessagingSupport> m_messaging;
    // The user services' view of the event server; installed while the
    // engine exists.
    std::unique_ptr<EngineEventsCatalog> m_eventsCatalog;
    // The set-up the event traffic and the device events read.
    std::unique_ptr<EngineEventTraffic> m_eventTraffic;
    // What the HTTP services ask of the engine; installed for as long as
    // the engine exists.
    std::unique_ptr<XCEngineHttpHooks> m_httpHooks;
    // The devices service's table builders; installed while the engine
    // exists.
    std::unique_ptr<XCDeviceTableBuilders> m_deviceTables;
    // Makes the command buses of the PUT services; installed while the
    // engine exists.
    std::unique_ptr<XCEngineCommandBusFactory> m_commandBuses;
    // What drivers may change in the application; installed while the
    // engine exists.
    std::unique_ptr<EngineDriverApplicationHooks> m_driverHooks;
    std::unique_ptr<EngineViewSetupSource> m_viewSetups;
    // The tag-access service's charge points and tag groups; installed
    // while the engine exists.
    std::unique_ptr<EngineChargeAccessDirectory> m_chargeAccess;
    XCHttpRequestCallback m_httpCallback;
    XCHttpLongAnswerTest m_httpLongAnswers = nullptr;
    XCHttpForwardTest m_httpForwards = nullptr;
    // The HTTP workers: the engine file's maxHTTPConnections when the server
    // can take it, else the default (a value it cannot take is named on
    // standard error at each load).
    int m_httpConnectionLimit;
    // The engine file's language when the language tables were loaded.
    XCWString m_textsLanguage;
    // The IPv4 address the HTTP server listens on (network order), from the
    // engine file's "address"; every address when the file names none.
    std::atomic<uint32_t> m_httpAddress;

    std::mutex m_restartMutex;
    std::thread m_restartThread;
};
