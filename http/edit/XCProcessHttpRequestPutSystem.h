#pragma once

#include <string>

#include "http/server/XCProcessHttpRequest.h"

class JsonValue;
class SystemConfRecord;
class XmlDocument;

// PUT and POST services/system/: administration of the host the server runs
// on. The clock, "/etc/system.conf" (only through the field-checked writer),
// the set-up document of the host's set-up pages, resetting the stored
// configuration and data, deleting index files, reloading the configuration,
// rebooting, and firmware and module upgrades. Every request needs the
// editing area.
//
// The two upload requests take their body themselves (prepare): the first
// part of the form upload is written to a new file beside
// "/mnt/f2/upgrade.tar" as it arrives (in pieces, never whole in memory),
// and only when the requester holds the editing area does it replace that
// file; otherwise it is removed.
class XCProcessHttpRequestPutSystem : public XCProcessHttpRequest {
public:
    static const char* const kUploadPath;
    static const char* const kUploadPartPath;
    // Pause between the set-up answer and its application, so that the
    // client has its answer before the host's network may change.
    static const int kSetupApplyDelayMs = 1000;
    static const int kSetupBodyLimit = 200000;

    static XCProcessHttpRequest* create();
    // The service's refusal from the head (XCHttpHeadRefusal, registered
    // with each route to the service): the head is an upload's (path
    // "firmware.upgrade" or "modules.upgrade") whose login fails whatever its
    // body: its nonce, opaque value, user or right (or, when the login does
    // not cover the body, its password) already fail. The connection loop
    // then never reads the body, and the service refuses the upload from
    // its head. Silent: nothing is recorded.
    static bool refusesFromHead(const XCHttpRequestHeader& head, const XCString& path,
                                const XCSocket* socket);
    // Removes an upload part that no request took over.
    ~XCProcessHttpRequestPutSystem() override;

    int prepare(XCHttpRequestHeader& head, XCHttpResponse& response, const XCString& path,
                XCSocket* socket) override;
    int process() override;
    bool acceptsEmptyPost() const override { return true; }

    int answerSetDateTime();
    int answerResetFlash();
    int answerDeleteFiles();
    int answerFirmwareDeploy();
    int answerUpgrade(bool firmware);
    int answerReboot();
    int answerReloadCfg();
    int answerSystemConf();
    int answerSetupJson();

    // Applies the set-up members of the JSON root to the record (fields cut
    // to their capacity). False when a value that changed is not of its
    // field's form; the record is then not to be written.
    static bool applySetupToSystemConf(const JsonValue& root, SystemConfRecord& record);
    // Applies the locale, time and security members to the engine file's
    // root; true when anything changed. languageChanged tells a new language.
    static bool applySetupToEngineFile(const JsonValue& root, XmlDocument& engine, bool& languageChanged);

    // Removes every file and folder below the folder (a system path) and the
    // folder itself, never following a link: a link is removed as itself.
    static bool removeFolderTreeNoFollow(const std::string& folder);
    // Deletes the index files ("*.i*") of the data folder's year and month
    // folders; links are not followed. The number deleted.
    static int deleteIndexFiles(const std::string& dataFolder);

private:
    int prepareUpload(XCHttpRequestHeader& head, XCHttpResponse& response, const XCString& path,
                      XCSocket* socket);
    // Removes the received upload unless it was kept.
    void dropUpload();
    // Stores the received upload, open in m_uploadFd and without a name,
    // as the upload file; false when it could not.
    bool keepUpload();
    bool m_upload = false;
    bool m_uploadKept = false;
    // Each request receives its upload into a file of its own that has no
    // name: two uploads at once never write, remove or keep each other's
    // file, and a refused upload is gone before its refusal is answered
    // (the refusal is sent from within the access check). Only a granted
    // upload is copied into a named part file (m_uploadPart), which
    // replaces the upload file.
    int m_uploadFd = -1;
    std::string m_uploadPart;
};
