#pragma once

#include <string>
#include <vector>

#include "http/server/XCProcessHttpRequest.h"

// GET services/system/: the installation's status and identity, the system
// information, language texts, resource GUIDs, time zones, the tool bars,
// and the host pages: the date and time, "/etc/system.conf", a plain
// information page and the set-up document of the host's set-up pages;
// for the editor, the preferences, the security profiles and the users
// data base read back from their files, the HTTP server's settings and the
// engine's reload; the busy-places search form and the events' client
// actions, written by the event server.
class XCProcessHttpRequestGetSystem : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerStatus();
    int answerInformationXml();
    int answerEventsActions();
    int answerLanguageStrings();
    int answerGuids(bool editing);
    int answerDateTime();
    int answerSystemConf();
    int answerInfoHtml();
    int answerTimeZones();
    int answerSelectVarsDialog();
    int answerBusyPlaces();
    int answerToolbars();
    int answerSetupJson();
    int answerPreferences();
    int answerAuthoritation();
    int answerUsersDataBase();
    int answerConfigureHttpServer();
    int answerResetEngine();

    // The written resource type and id of a security profile's resource:
    // the stored text, upper-cased when it is one of the known words.
    static XCWString authoritationResourceType(const XCWString& stored);
    static XCWString authoritationResourceId(const XCWString& stored);

    // The "deviceStatus" of a walk over these statuses (in list order): 1
    // to start; odd statuses and 130 change nothing, 4 sets 4, any other
    // even status sets 2 and ends the walk.
    static int combineDeviceStatus(const std::vector<int>& statuses);

private:
    // Header 200 with no-cache and deflate when the client accepts it,
    // else no-cache and chunked; noCache false leaves no-cache out.
    bool writeOkHeader(bool noCache);
};
