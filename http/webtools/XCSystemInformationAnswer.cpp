#include "http/webtools/XCSystemInformationAnswer.h"

#include <set>
#include <string>

#include "drivers/framework/XCDriverTypeTable.h"
#include "events/system/SystemEventHttpSystemDenied.h"
#include "events/system/SystemEventHttpSystemGranted.h"
#include "foundation/sys/BuildVersion.h"
#include "foundation/text/LanguageList.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCHostLanguages.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

namespace {

const int kSystemInformationDriverIndexes = 245;

struct StartResource {
    XCWString screen, device, report, groupBy;
};

struct ClientSettings {
    bool menu = true, toolBar = true, statusBar = true;
};

XCWString infoAppText(const XCHttpServiceHooks* hooks, const wchar_t* path, const wchar_t* fallback) {
    XCWString text = hooks == nullptr ? XCWString() : hooks->getApplicationText(path);
    return text.length() == 0 ? XCWString(fallback) : text;
}

bool infoActive(const XCWString& text) {
    return !text.equals(L"F");
}

// Finds the resource by id or name in a resource tree; on an id match the
// text becomes the resource's name.
bool findResourceName(const XmlNode* node, XCWString& text) {
    if (node == nullptr)
        return false;
    const XmlNode* resources = node->findNode(L"resources");
    if (resources != nullptr) {
        for (auto it = resources->childrenBegin(); it != resources->childrenEnd(); ++it) {
            XCWString id, name;
            (*it)->getChildText(id, L"id", L"");
            (*it)->getChildText(name, L"name", L"");
            if (id.equals(text.data())) {
                text = name;
                return true;
            }
            if (name.equals(text.data()))
                return true;
        }
    }
    const XmlNode* nodes = node->findNode(L"nodes");
    if (nodes != nullptr)
        for (auto it = nodes->childrenBegin(); it != nodes->childrenEnd(); ++it)
            if (findResourceName(*it, text))
                return true;
    return false;
}

// The user name of the request's Digest Authorization; empty without one.
XCWString infoRequestUserName(XCProcessHttpRequest& request) {
    const XCHttpRequestUser* user = request.getUser();
    if (user != nullptr)
        return user->getName();
    return XCWString(L"anonymous");
}

} // namespace

int writeSystemInformationXml(XCProcessHttpRequest& request) {
    if (!request.isBound())
        return 0;
    if (!request.requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM")) {
        request.postSystemEvent(new SystemEventHttpSystemDenied(), XCWString(L""));
        return request.finish();
    }
    request.postSystemEvent(new SystemEventHttpSystemGranted(), XCWString(L""));
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCWString shortText, languagesText;
    request.getUriParams().getChildText(shortText, L"shortMode", L"");
    request.getUriParams().getChildText(languagesText, L"languages", L"");
    const bool shortMode = shortText.equals(L"T");
    const bool withLanguages = !languagesText.equals(L"F");

    XCHttpResponse* response = request.getResponse();
    response->writeHeader(200, request.getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                            : XCHttpResponse::FlagChunked);
    request.writeXmlDeclaration();
    request.writeTag("systemInformation");
    request.writeElementWide("name", hooks ? hooks->getProgramName().data() : L"");
    request.writeElement("version", buildVersion());
    request.writeElementWide("company", hooks ? hooks->getCompanyName().data() : L"");
    if (!shortMode) {
        XCWString icon = (hooks ? hooks->getProgramText("clientIcon") : XCWString());
        XCString image;
        if (icon.length() > 0 && hooks != nullptr && hooks->loadImageAsBase64(image, icon)) {
            request.writeTag("appImage");
            request.writeElement("image", image);
            request.writeTag("/appImage");
        }
        request.writeElementWide("onlineHelpUrl",
                                 (hooks ? hooks->getProgramText("onlineHelpUrl") : XCWString()).data());
        request.writeElementWide("updateServiceUrl",
                                 (hooks ? hooks->getProgramText("updateServiceUrl") : XCWString()).data());
        request.writeElementWide("companyUrl",
                                 (hooks ? hooks->getProgramText("companyUrl") : XCWString()).data());
    }

    int type = 14;
    StartResource start;
    start.screen = infoAppText(hooks, L"preferences/startScreen", L"");
    start.device = infoAppText(hooks, L"preferences/startDevice", L"");
    start.report = infoAppText(hooks, L"preferences/startReport", L"");
    start.groupBy = infoAppText(hooks, L"preferences/startReportGroupBy", L"");
    ClientSettings client;
    client.menu = infoActive(infoAppText(hooks, L"preferences/client/activeMenu", L""));
    client.toolBar = infoActive(infoAppText(hooks, L"preferences/client/activeToolBar", L""));
    client.statusBar = infoActive(infoAppText(hooks, L"preferences/client/activeStatusBar", L""));
    const XCWString cfgPath = hooks ? hooks->getCfgPath() : XCWString();
    if (infoAppText(hooks, L"preferences/authentication", L"").equals(L"T") &&
        infoRequestUserName(request).equals(L"anonymous") && cfgPath.length() > 0) {
        XmlDocument security;
        XCWString path(cfgPath);
        path += L"security.xcfg";
        const XmlNode* anonymous = security.load(path.data()) && security.getRoot() != nullptr
                                       ? security.getRoot()->findNode(L"noAuthenticatedUser")
                                       : nullptr;
        if (anonymous != nullptr) {
            XCWString text;
            anonymous->getChildText(text, L"activeMenu", L"");
            client.menu = infoActive(text);
            anonymous->getChildText(text, L"activeToolBar", L"");
            client.toolBar = infoActive(text);
            anonymous->getChildText(text, L"activeStatusBar", L"");
            client.statusBar = infoActive(text);
            anonymous->getChildText(text, L"startDefault", L"");
            if (!text.equals(L"T")) {
                anonymous->getChildText(start.screen, L"startScreen", L"");
                anonymous->getChildText(start.device, L"startDevice", L"");
                anonymous->getChildText(start.report, L"startReport", L"");
                anonymous->getChildText(start.groupBy, L"startReportGroupBy", L"");
            }
        }
    }
    if (!client.menu)
        type += 16;

    if (start.screen.length() > 0) {
        XmlDocument scadas;
        XCWString path(cfgPath);
        path += L"scadas.xcfg";
        if (cfgPath.length() > 0 && scadas.load(path.data()) &&
            findResourceName(scadas.getRoot(), start.screen)) {
            request.writeTag("mainResource");
            request.writeElement("type", "SCADA");
            request.writeElementWide("name", start.screen.data());
            request.writeTag("/mainResource");
            request.writeElementWide("mainScada", start.screen.data());
        }
    } else if (start.device.length() > 0) {
        request.writeTag("mainResource");
        request.writeElement("type", "DEVICE");
        request.writeElementWide("name", start.device.data());
        request.writeTag("/mainResource");
        request.writeElementWide("mainDevice", start.device.data());
    } else if (start.report.length() > 0) {
        XmlDocument reports;
        XCWString path(cfgPath);
        path += L"reports.xcfg";
        if (cfgPath.length() > 0 && reports.load(path.data()) &&
            findResourceName(reports.getRoot(), start.report)) {
            request.writeTag("mainResource");
            request.writeElement("type", "REPORT");
            request.writeElementWide("name", start.report.data());
            request.writeElementWide("groupBy", start.groupBy.data());
            request.writeTag("/mainResource");
            request.writeElementWide("mainReport", start.report.data());
            request.writeElementWide("mainReportGroupBy", start.groupBy.data());
        }
    }
    request.writeIntElement("type", type);
    request.writeElement("hasMenu", client.menu ? "T" : "F");
    request.writeElement("hasToolBar", client.toolBar ? "T" : "F");
    request.writeElement("hasStatusBar", client.statusBar ? "T" : "F");

    if (!shortMode) {
        request.writeTag("startWebClient");
        request.writeElementWide("id", infoAppText(hooks, L"preferences/startWebClient/id", L"HTML5").data());
        request.writeElementWide(
            "path", infoAppText(hooks, L"preferences/startWebClient/path", L"html5/index.html").data());
        request.writeTag("/startWebClient");
        request.writeTag("logOptions");
        request.writeElement("logLevel", "NONE");
        request.writeTag("/logOptions");
        request.writeElementWide("olsonTimeZone", hooks ? hooks->getOlsonTimeZone().data() : L"");
        if (infoAppText(hooks, L"preferences/googleApi/active", L"F").equals(L"T")) {
            request.writeTag("googleApi");
            request.writeElementWide("key", infoAppText(hooks, L"preferences/googleApi/key", L"").data());
            request.writeTag("/googleApi");
        }
        // The modem's PIN is a secret: it is never part of an answer.
        request.writeTag("modem");
        request.writeElementWide("port", infoAppText(hooks, L"preferences/modem/port", L"").data());
        request.writeElementWide("baudRate", infoAppText(hooks, L"preferences/modem/baudRate", L"").data());
        request.writeTag("/modem");
        request.writeTag("devices");
        const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
        for (int index = 0; table != nullptr && index < kSystemInformationDriverIndexes; ++index) {
            if (!table->isAvailable(index))
                continue;
            const XCWString name = table->getDriverDisplayName(index);
            if (name.length() == 0)
                continue;
            request.writeTag("device");
            request.writeElementWide("type", table->getDriverTypeText(index).data());
            request.writeElementWide("name", name.data());
            XCString image;
            const XCWString imageName = table->getDriverImageLittle(index);
            if (hooks != nullptr && imageName.length() > 0 && hooks->loadImageAsBase64(image, imageName))
                request.writeElement("image", image);
            request.writeTag("/device");
        }
        request.writeTag("/devices");
    }
    if (withLanguages) {
        request.writeTag("languages");
        request.writeElementWide("currentLanguage", hooks ? hooks->getCurrentLanguage().data() : L"");
        for (const XCHostLanguage& language : readInstalledLanguages()) {
            request.writeTag("language");
            request.writeElement("id", language.id.c_str());
            request.writeElement("name", getLanguageName(language.number));
            request.writeElement("enName", language.englishName.c_str());
            request.writeTag("/language");
        }
        request.writeTag("/languages");
    }
    request.writeTag("/systemInformation");
    return request.finish();
}
