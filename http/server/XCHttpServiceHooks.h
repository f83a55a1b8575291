#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"
#include "http/server/XCSecurityResourceKinds.h"

class XCSocket;
class XCHttpRequestHeader;
class XCHttpResponse;
class XCHttpTaskProgress;
class XmlDocument;

// The user a request authenticated as, as far as the services ask: whether
// its profiles grant a resource (a kind of XCSecurityResourceKinds and an
// id), and its name and password, with which the services' loop-back calls
// authenticate as that same user (the password is never logged or written
// into an answer).
class XCHttpRequestUser {
public:
    virtual ~XCHttpRequestUser() = default;
    virtual bool grants(int32_t kind, const wchar_t* id) const = 0;
    virtual const XCWString& getName() const = 0;
    virtual const XCWString& getPassword() const = 0;
};

// What the HTTP server and its services need of the engine: the editing
// lock, the start page, the RSS settings, authentication and access checks,
// and the pictures of the answers. The engine implements it and installs it
// when it is built; getInstance is null while no engine exists, and the
// server then acts as for an idle, unlocked engine without a setup, and
// grants nothing.
// One current value as the "values" answers write it: the qualified name,
// the value text and its kind (0 a number or date, 1 an image, 2 a text).
struct XCHttpValueEntry {
    XCWString name;
    XCString value;
    int kind = 0;
};

// A device-event listener of the application's preferences, with the
// defaults of a listener element applied to its missing children.
struct XCHttpDeviceListener {
    XCWString name;
    XCWString id;
    XCWString ip;
    int socket = 0;
    XCWString uri;
    XCWString user;
    XCWString password;
    uint32_t flags = 0xFFFFFFFFu;
};

// The server that decides tag access for charge points.
struct XCHttpAuthorizationServer {
    XCWString ip;
    int port = 0;
    XCWString user;
    XCWString password;
    XCWString name;
    XCWString id;
    XCWString uri;
};

// The line that begins the answer (and the log line) of a reload refused by
// reloadRefusal; the refusal's "<file>: <reason>" follows it.
constexpr const char kReloadRefusedText[] = "Reload refused, the configuration in force is kept: ";
// The line that begins the answer of a request that saves configuration
// files refused by configFileRefusal, and the start's line: "<file>:
// <reason>" follows it.
constexpr const char kUnusableConfigFileText[] = "Cannot use the configuration file ";

// The configuration files that requests read and save, as bits of a set.
enum XCConfigFile : unsigned {
    kEngineConfigFile = 1u,      // "/mnt/f1/engine.xml"
    kApplicationConfigFile = 2u, // "default.xcfg" of the configuration folder
    kSecurityConfigFile = 4u,    // "security.xcfg" of the configuration folder
    kUsersConfigFile = 8u,       // "users.xcfg" of the configuration folder
    kCfgFolderConfigFiles = kApplicationConfigFile | kSecurityConfigFile | kUsersConfigFile,
    // Every configuration file a start or a reload reads: these and the
    // others the engine loads, which it names itself.
    kEveryConfigFile = ~0u,
};

class XCHttpServiceHooks : public XCInstancePointer<XCHttpServiceHooks> {
public:
    // The engine is being started, stopped or reloaded: no request is
    // served.
    virtual bool isEngineBusy() const = 0;
    // Counts a request in for its whole run, so that a reload waits for it
    // before it frees what the request may use; false, nothing counted,
    // while the engine is busy. Each true has one leaveRequest.
    virtual bool enterRequest() const { return !isEngineBusy(); }
    virtual void leaveRequest() const {}
    // The editing lock is held, and the lock id that holds it.
    virtual bool isEngineLocked() const = 0;
    virtual bool isEngineLockId(const char* text, size_t length) const = 0;

    // The application's "preferences/startWebClient/path", empty without
    // one.
    virtual XCWString getStartWebClientPath() const = 0;

    // The RSS feed is published, its address and the server's HTTP port.
    virtual bool isRssActive() const = 0;
    virtual XCWString getRssUrl() const = 0;
    virtual int getHttpPort() const = 0;

    // The user whose credentials the request carries (bodyDigest is the MD5
    // of the body for "auth-int"), null when none is valid.
    virtual std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader& head,
                                                                  const char* bodyDigest) const = 0;
    // Access control is switched on.
    virtual bool isSecurityEnabled() const = 0;
    // The request may reach the resource; when it may not, the answer (a
    // challenge or a refusal) has been written.
    virtual bool authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                                  XCHttpResponse& response, const char* bodyDigest) const = 0;
    // The request may reach the resource; nothing is written.
    virtual bool checkResourceAccess(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                                     const char* bodyDigest) const = 0;

    // Whether the body of a request may be read into anything (parsed,
    // stored): while access control is on, only for a request whose Digest
    // credentials hold for some user, one from this host while the editing
    // area has no user, or one whose events credential names a server this
    // one mirrors (the rights are the service's to ask afterwards). When
    // not, the refusal (a challenge) has been written.
    virtual bool admitsBody(const XCHttpRequestHeader& head, XCHttpResponse& response,
                            const char* bodyDigest) const {
        (void)head;
        (void)response;
        (void)bodyDigest;
        return true;
    }
    // Silent: whether the editing area would let the request in
    // (authorizeRequest of kind 21 without its answer).
    virtual bool holdsEditingLogin(const XCHttpRequestHeader& head, const XCSocket* socket,
                                   const char* bodyDigest) const {
        (void)head;
        (void)socket;
        (void)bodyDigest;
        return true;
    }

    // Silent, from the head alone: false when the editing area would refuse
    // the request whatever its body (the parts of the login a body cannot
    // change: credentials, user, right, nonce, opaque value, first use), so
    // that a body its login covers is not read for nothing.
    virtual bool mayHoldEditingLogin(const XCHttpRequestHeader& head, const XCSocket* socket) const {
        (void)head;
        (void)socket;
        return true;
    }

    // What a head's proof tells of the body it announces, from the head
    // alone: BodyRefused when admitsBody would refuse the request whatever
    // its body (no login that could hold, or one that already fails);
    // BodyWithLogin when it carries a proof that the head shows to hold
    // (Digest credentials of a user whose answer covers no body, or a
    // sender's own proof); BodyWithoutLogin when the body is taken without
    // one (access control off, a door that needs none, or a login that
    // covers the body and so cannot be told from its head). Silent, quick, never waits; may run on the
    // connection loop's thread.
    enum BodyAdmission { BodyRefused = 0, BodyWithoutLogin, BodyWithLogin };
    virtual BodyAdmission bodyLoginOf(const XCHttpRequestHeader& head, const XCSocket& socket) const {
        (void)head;
        (void)socket;
        return BodyWithoutLogin;
    }

    // Asked by the HTTP server's connection loop, in its own thread, of a
    // complete head whose body it would gather next: BodyRefused when the
    // request is refused from its head alone (the route's own refusal, such
    // as an upload whose editing login already fails, or bodyLoginOf for a
    // route of a service), so that the body is never read; the head then
    // goes to a worker as it is, whose answer refuses it and ends the
    // connection. Otherwise whether the body comes with a proof that could
    // hold, which decides the part of the loop's body budget it may take.
    // Quick, and never waits.
    virtual BodyAdmission admissionOfBody(const XCHttpRequestHeader& head, const XCSocket& socket) const {
        return bodyLoginOf(head, socket);
    }

    // The picture of this name as base64 (the customised images first).
    virtual bool loadImageAsBase64(XCString& out, const XCWString& fileName) const = 0;

    // The program file's maximum number of system users, -1 when not set.
    virtual int getMaxSystemUsers() const { return -1; }
    // The change stamp (GUID text) of a configuration resource kind; empty
    // when there is none.
    virtual XCString getResourceGuid(int kind) const {
        (void)kind;
        return XCString();
    }
    // A copy of the application document's top-level element of this name
    // ("deviceGroups", "viewSetups", ...) as the root of out; false, out
    // left empty, when the application has no such element.
    virtual bool copyApplicationNode(const wchar_t* name, XmlDocument& out) const {
        (void)name;
        (void)out;
        return false;
    }
    // The same copy without the devices' variables (every "variables"
    // element left without children), for a request that reads only the
    // devices' own settings.
    virtual bool copyApplicationNodeWithoutVariables(const wchar_t* name, XmlDocument& out) const {
        return copyApplicationNode(name, out);
    }

    // What the system service shows and does (defaults: no engine). The
    // engine's id GUID text; the program and company names, the current
    // language code and the time zone of the setup; a text of the
    // application document by path (empty when missing); the parking
    // variant; whether the resource kind's GUID exists and its name.
    virtual XCString getEngineIdText() const { return XCString(); }
    virtual XCWString getProgramName() const { return XCWString(); }
    virtual XCWString getCompanyName() const { return XCWString(); }
    virtual XCWString getCurrentLanguage() const { return XCWString(); }
    virtual XCWString getOlsonTimeZone() const { return XCWString(); }
    virtual XCWString getApplicationText(const wchar_t* path) const {
        (void)path;
        return XCWString();
    }
    virtual bool isParkingProduct() const { return false; }
    // A text of the program settings: "clientIcon", "onlineHelpUrl",
    // "updateServiceUrl" or "companyUrl"; empty for any other key.
    virtual XCWString getProgramText(const char* key) const {
        (void)key;
        return XCWString();
    }
    virtual bool isResourceGuidAvailable(int kind) const {
        (void)kind;
        return false;
    }
    virtual XCWString getResourceKindName(int kind) const {
        (void)kind;
        return XCWString();
    }
    // The engine's folders (system paths, ending with "/"): images,
    // configuration and data.
    virtual XCWString getImagesPath() const { return XCWString(); }
    virtual XCWString getCfgPath() const { return XCWString(); }
    virtual XCWString getDataPath() const { return XCWString(); }
    // Stops the engine (no system event, lines stopped) and starts it again
    // (no system event); with reloadApplication the application is loaded
    // in between. False without an engine.
    virtual bool stopEngine() const { return false; }
    virtual bool startEngine(bool reloadApplication) const {
        (void)reloadApplication;
        return false;
    }
    // Why a reload would lose the configuration: a file it reads that is
    // present but cannot be read or parsed, as "<file>: <reason>"; empty
    // when the reload may run. A reload of such a file would save defaults
    // over it.
    virtual XCString reloadRefusal() const { return XCString(); }
    // The first of the files (XCConfigFile bits, in their order) that is
    // present but cannot be read or parsed, as "<file>: <reason>"; empty when
    // each is usable or absent. A request that reads one of them and ends
    // in a save refuses on it, before it changes anything: a file it could
    // not read would be saved over with defaults or an empty document.
    virtual XCString configFileRefusal(unsigned files) const {
        (void)files;
        return XCString();
    }
    // Reloads the application under the busy flag (stop, load, start); false
    // without an engine, while another reload holds it, or when
    // reloadRefusal refuses (nothing is stopped then; its reason goes to
    // refusal when given).
    virtual bool reloadEngine(bool rereadEngineFile, XCString* refusal = nullptr) const {
        (void)rereadEngineFile;
        (void)refusal;
        return false;
    }
    // Under the busy flag: stops the event server, with rereadApplication
    // reloads the application document and its mail settings, loads and
    // starts the events again, and renews the application's change stamp
    // (whatever the outcome). True when the events loaded and started.
    // An events file or time tables (with rereadApplication, the
    // application document too) that are present but cannot be read refuse
    // the restart before anything stops (false; its configFileRefusal goes
    // to refusal when given): the documents in force are kept.
    virtual bool restartEvents(bool rereadApplication, XCString* refusal = nullptr) const {
        (void)rereadApplication;
        (void)refusal;
        return false;
    }

    // The current values of every variable of the named devices (only those
    // each device owns unless recursive), in order; nothing without an
    // engine. A device whose variable names cannot be had now gives nothing
    // at all, with its name in unlisted (left empty otherwise).
    virtual std::vector<XCHttpValueEntry> collectDeviceValues(const std::vector<XCWString>& devices,
                                                              bool recursive, XCWString* unlisted) const {
        (void)devices;
        (void)recursive;
        if (unlisted != nullptr)
            *unlisted = XCWString();
        return {};
    }
    // One entry per named variable: a qualified name reads that device, a
    // name without a device that variable of every first-level device that
    // has it; "-" for a value that is not valid.
    virtual std::vector<XCHttpValueEntry> collectVariableValues(const std::vector<XCWString>& names) const {
        (void)names;
        return {};
    }
    // The engine's temporary configuration folder (the editor's staging
    // folder, a system path ending with "/"); empty without an engine.
    virtual XCWString getTempPath() const { return XCWString(); }
    // A copy of the whole application document as the engine holds it (with
    // every change applied since it was read) as the root of out; false, out
    // left empty, when there is no application document.
    virtual bool copyApplicationDocument(XmlDocument& out) const {
        (void)out;
        return false;
    }
    // Stores new HTTP settings (passwordBase64 as the engine file keeps it)
    // and restarts the HTTP server a moment later; false when the port
    // cannot be used or there is no engine.
    virtual bool setEngineConfig(int port, const XCWString& user, const XCWString& passwordBase64) const {
        (void)port;
        (void)user;
        (void)passwordBase64;
        return false;
    }
    // Takes (busy true) or releases the engine's busy flag, during which
    // every other request is answered 503. Taking it waits at most
    // timeoutMs for another holder and for the requests in progress (new
    // requests are served again while a long one is waited for); false when
    // it did not come in time or there is no engine.
    virtual bool setEngineBusy(bool busy, int timeoutMs) const {
        (void)busy;
        (void)timeoutMs;
        return false;
    }
    // Stops the engine, rereads the engine file, reloads the application and
    // starts the engine again; the caller holds the busy flag. False without
    // an engine, or when reloadRefusal refuses (nothing is stopped then; its
    // reason goes to refusal when given).
    virtual bool reloadEngineWhileBusy(XCString* refusal = nullptr) const {
        (void)refusal;
        return false;
    }
    // Takes the editing lock for the calling editor (the staging folders
    // are emptied) and gives its id; false, id untouched, while another
    // editor holds a lock younger than the lock's time-out, or without an
    // engine.
    virtual bool takeEditingLock(XCString& lockId) const {
        (void)lockId;
        return false;
    }
    // The engine's temporary images folder (the editor's staging folder for
    // images, a system path ending with "/"); empty without an engine.
    virtual XCWString getTempImagesPath() const { return XCWString(); }
    // Gives the editing lock back and empties the staging folders; false
    // without an engine.
    virtual bool releaseEditingLock() const { return false; }
    // Imports what the editor staged into the running application (the
    // caller holds the busy flag): loads the staged device tree and the
    // application document, runs the import with the progress and fills the
    // answer ("applicationId" on success, the "errors" otherwise). False when
    // the import was refused or stopped, or there is no engine.
    virtual bool synchronizeApplication(XCHttpTaskProgress& progress, bool setupLines,
                                        XmlDocument& answer) const {
        (void)progress;
        (void)setupLines;
        (void)answer;
        return false;
    }
    // The program is the locally installed variant, which may be started
    // and stopped over HTTP.
    virtual bool isLocalVariant() const { return false; }

    // The device-event listeners of "preferences/deviceListeners", each read
    // into a record of its own, in document order; false (out empty) when
    // the application has no such element.
    virtual bool readDeviceListeners(std::vector<XCHttpDeviceListener>& out) const {
        out.clear();
        return false;
    }
    // Adds the listener, or replaces the one with its id, and saves the
    // application document; false when it could not be saved.
    virtual bool setDeviceListener(const XCHttpDeviceListener& listener) const {
        (void)listener;
        return false;
    }
    // Removes the listener with that id and saves; false when there is none.
    virtual bool removeDeviceListener(const XCWString& id) const {
        (void)id;
        return false;
    }
    // Removes "preferences/deviceListeners" with every listener and saves.
    virtual bool removeAllDeviceListeners() const { return false; }
    // The authorization server settings; false without a setup.
    virtual bool getAuthorizationServer(XCHttpAuthorizationServer& out) const {
        out = XCHttpAuthorizationServer();
        return false;
    }
    // Stores and saves the settings; false when they could not be saved.
    virtual bool setAuthorizationServer(const XCHttpAuthorizationServer& server) const {
        (void)server;
        return false;
    }
    // The settings name another server than this one.
    virtual bool isAuthorizationServerRemote() const { return false; }
    // Restores the defaults (this server decides) and saves.
    virtual bool resetAuthorizationServer() const { return false; }

protected:
    XCHttpServiceHooks() : XCInstancePointer<XCHttpServiceHooks>(this) {}
    virtual ~XCHttpServiceHooks() = default;
};
