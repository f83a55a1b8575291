#pragma once

#include "http/server/XCHttpServiceHooks.h"

// The engine's side of the HTTP services' hooks: each call goes to the
// engine object that holds the answer (the editing lock, the application
// preferences, the setup, the security manager) as it exists at the time of
// the call, and answers as for an idle engine without a setup while that
// object does not exist. The engine builds one with itself; a test that
// serves requests without an engine builds one for the same answers (and
// may derive from it to watch what is asked, such as the pictures a view
// names).
class XCEngineHttpHooks : public XCHttpServiceHooks {
public:
    XCEngineHttpHooks() = default;
    ~XCEngineHttpHooks() override = default;

    bool isEngineBusy() const override;
    bool enterRequest() const override;
    void leaveRequest() const override;
    bool isEngineLocked() const override;
    bool isEngineLockId(const char* text, size_t length) const override;
    XCWString getStartWebClientPath() const override;
    bool isRssActive() const override;
    XCWString getRssUrl() const override;
    int getHttpPort() const override;
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader& head,
                                                          const char* bodyDigest) const override;
    bool isSecurityEnabled() const override;
    bool authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                          XCHttpResponse& response, const char* bodyDigest) const override;
    bool admitsBody(const XCHttpRequestHeader& head, XCHttpResponse& response,
                    const char* bodyDigest) const override;
    bool holdsEditingLogin(const XCHttpRequestHeader& head, const XCSocket* socket,
                           const char* bodyDigest) const override;
    bool mayHoldEditingLogin(const XCHttpRequestHeader& head, const XCSocket* socket) const override;
    BodyAdmission bodyLoginOf(const XCHttpRequestHeader& head, const XCSocket& socket) const override;
    BodyAdmission admissionOfBody(const XCHttpRequestHeader& head, const XCSocket& socket) const override;
    bool checkResourceAccess(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                             const char* bodyDigest) const override;
    bool loadImageAsBase64(XCString& out, const XCWString& fileName) const override;
    int getMaxSystemUsers() const override;
    XCString getResourceGuid(int kind) const override;
    XCString getEngineIdText() const override;
    XCWString getProgramName() const override;
    XCWString getCompanyName() const override;
    XCWString getCurrentLanguage() const override;
    XCWString getOlsonTimeZone() const override;
    XCWString getApplicationText(const wchar_t* path) const override;
    bool isParkingProduct() const override;
    XCWString getProgramText(const char* key) const override;
    std::vector<XCHttpValueEntry> collectDeviceValues(const std::vector<XCWString>& devices, bool recursive,
                                                      XCWString* unlisted) const override;
    std::vector<XCHttpValueEntry> collectVariableValues(const std::vector<XCWString>& names) const override;
    bool isResourceGuidAvailable(int kind) const override;
    XCWString getResourceKindName(int kind) const override;
    XCWString getImagesPath() const override;
    XCWString getCfgPath() const override;
    XCWString getDataPath() const override;
    bool stopEngine() const override;
    bool startEngine(bool reloadApplication) const override;
    XCString reloadRefusal() const override;
    XCString configFileRefusal(unsigned files) const override;
    bool reloadEngine(bool rereadEngineFile, XCString* refusal = nullptr) const override;
    XCWString getTempPath() const override;
    bool copyApplicationDocument(XmlDocument& out) const override;
    bool setEngineConfig(int port, const XCWString& user, const XCWString& passwordBase64) const override;
    bool setEngineBusy(bool busy, int timeoutMs) const override;
    bool reloadEngineWhileBusy(XCString* refusal = nullptr) const override;
    bool takeEditingLock(XCString& lockId) const override;
    XCWString getTempImagesPath() const override;
    bool isLocalVariant() const override;
    bool restartEvents(bool rereadApplication, XCString* refusal = nullptr) const override;
    bool copyApplicationNode(const wchar_t* name, XmlDocument& out) const override;
    bool copyApplicationNodeWithoutVariables(const wchar_t* name, XmlDocument& out) const override;
    bool readDeviceListeners(std::vector<XCHttpDeviceListener>& out) const override;
    bool setDeviceListener(const XCHttpDeviceListener& listener) const override;
    bool removeDeviceListener(const XCWString& id) const override;
    bool removeAllDeviceListeners() const override;
    bool getAuthorizationServer(XCHttpAuthorizationServer& out) const override;
    bool setAuthorizationServer(const XCHttpAuthorizationServer& server) const override;
    bool isAuthorizationServerRemote() const override;
    bool resetAuthorizationServer() const override;
    bool releaseEditingLock() const override;
    bool synchronizeApplication(XCHttpTaskProgress& progress, bool setupLines,
                                XmlDocument& answer) const override;
};
