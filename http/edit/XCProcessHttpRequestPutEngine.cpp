/*
 * Answers the editor's requests about the engine: process picks an answer method by path, and each
 * of those asks for the edition right before it acts. The lock answer is written out as one XML
 * document, start and stop end in a plain status, and the mail and listener tests open a multipart
 * answer with a running progress and close it through endProgressPart. Once a 200 header is out
 * the status is settled, so later failures travel as an errors element in the XML. The class adds
 * no fields; the editing lock and the engine are reached through XCHttpServiceHooks.
 */
#include "http/edit/XCProcessHttpRequestPutEngine.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "events/XCMSmtp.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCVersion.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

// Used twice in answerLock: as the first side of the version comparison and as the version sent
// back with a granted lock. Changing it moves both which editors are let in and what they are
// told.
const wchar_t* const XCProcessHttpRequestPutEngine::kConfigurationVersion = L"4.29.0";

// Element names for the guids list wherever the hooks return an empty name. The index is the one
// passed to getResourceKindName and getResourceGuid, so reordering entries would put a stamp under
// another kind's name. The length is repeated in the header and in answerLock's loop.
const wchar_t* const XCProcessHttpRequestPutEngine::kResourceKindNames[23] = {
    L"application",  L"authoritation",   L"calculatedVariables",
    L"commsystem",   L"devices",         L"devicesTree",
    L"devicesUnits", L"devicesViews",    L"discriminators",
    L"events",       L"eventsCalendars", L"images",
    L"parking",      L"preferences",     L"reports",
    L"scadas",       L"styles",          L"reportsTree",
    L"scadasTree",   L"imagesTree",      L"usersDataBase",
    L"zones",        L"qRXCalendars"};

namespace {

const char* const kEngineDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// The other server tests the listener itself before it answers.
const int kCheckListenerConnectMs = 10000;
const int kCheckListenerReadMs = 60000;

// The root is dereferenced unchecked, so callers test it first. The result is a temporary: a
// pointer taken from it with data() inside a call's arguments stays valid until that call has
// returned.
XCString utf8Child(const XmlNode* root, const wchar_t* name, const wchar_t* defaultValue) {
    XCWString text;
    root->getChildText(text, name, defaultValue);
    XCString out;
    wideToUtf8(out, text);
    return out;
}

// Returns 0 for a port that cannot be used: "25" gives 25, while "", "abc", "-1" and "70000" give
// 0. The range is tested before the cast, so a number too large for a long, which strtol clamps to
// its limit, also ends as 0. Null data becomes "" because strtol must not get a null pointer.
int portOf(const XCString& text) {
    char* end = nullptr;
    const long value = std::strtol(text.data() != nullptr ? text.data() : "", &end, 10);
    return value > 0 && value <= 65535 ? static_cast<int>(value) : 0;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutEngine::create() {
    return new XCProcessHttpRequestPutEngine();
}

// An unbound handler returns 0 without answering. A path that matches none of the names goes
// directly to XCProcessHttpRequest::process, not to the direct base class.
int XCProcessHttpRequestPutEngine::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "setCheckMail.xml"))
        return answerCheckMail();
    if (matchesRequest(path, "lock.xml"))
        return answerLock();
    if (matchesRequest(path, "startEngine.xml"))
        return answerStartEngine();
    if (matchesRequest(path, "stopEngine.xml"))
        return answerStopEngine();
    if (matchesRequest(path, "setCheckListener.xml"))
        return answerCheckListener();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutEngine::endProgressPart(XCHttpTaskProgress& progress, const XCString& xml) {
    // The progress was built on this same response, so it has to end before the last part is
    // begun; otherwise its output could mix with the result.
    progress.stop();
    XCString part(kEngineDeclaration);
    part += xml;
    XCHttpResponse* response = getResponse();
    response->beginMultipartPart(0);
    response->write(part.data(), part.length());
    response->endMultipart();
    return finish();
}

int XCProcessHttpRequestPutEngine::answerLock() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    // The OK header goes out before the verdict is known, so an editor that is refused the lock
    // still gets this header and finds the reason in the errors element.
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("engineLockResponse");

    XCWString editorVersion;
    if (const XmlNode* params = getUriParams().getRoot())
        params->getChildText(editorVersion, L"editorVersion", L"0.0");
    if (editorVersion.isEmpty())
        editorVersion = L"0.0";
    // 5 is the refusing verdict, so a comparison that throws leaves the editor without a lock.
    int verdict = 5;
    try {
        XCVersion version;
        verdict = version.compareVersions(kConfigurationVersion, editorVersion.data());
    } catch (const std::exception&) {
        // A version text that is not plain ASCII names no editor we know.
        verdict = 5;
    }

    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString lockId;
    // The order matters: takeEditingLock has an effect, so it is called last, after the version
    // has been accepted. An editor with an unsuitable version therefore never takes the lock from
    // another one.
    if ((verdict == 1 || verdict == 2 || verdict == 4) && hooks != nullptr &&
        hooks->takeEditingLock(lockId)) {
        writeElement("id", lockId);
        XCString version;
        wideToUtf8(version, XCWString(kConfigurationVersion));
        writeElement("version", version);
        writeIntElement("maxUsersAllowed", hooks->getMaxSystemUsers());
        writeTag("guids");
        for (int kind = 0; kind < 23; ++kind) {
            // Each of the 23 kinds gets an element even when the hooks know no name or stamp for
            // it. The name is written raw as a tag, so it must be a valid XML element name.
            XCWString name = hooks->getResourceKindName(kind);
            if (name.isEmpty())
                name = kResourceKindNames[kind];
            XCString guid = hooks->getResourceGuid(kind);
            if (guid.isEmpty())
                guid = "00000000-0000-0000-0000-000000000000";
            XCString text;
            wideToUtf8(text, name);
            writeRaw(("<" + text + ">" + guid + "</" + text + ">").data());
        }
        writeTag("/guids");
    } else {
        // This text stays when the version was accepted (1, 2 or 4) but there are no hooks or the
        // lock was not given. Verdicts 3 and 5 replace it with their own language string.
        XCWString second(L"IDS_34922");
        if (verdict == 3 || verdict == 5)
            getLanguageString(verdict == 3 ? 36237 : 36174, second);
        writeTag("errors");
        writeTag("error");
        writeTextElement("text", L"IDS_34921", L"\r\n", second.data(), nullptr);
        writeTag("/error");
        writeTag("/errors");
    }
    writeTag("/engineLockResponse");
    return finish();
}

int XCProcessHttpRequestPutEngine::answerStartEngine() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // An installation that is not local answers 501 before any right is asked, so the client gets
    // no login challenge for a request that cannot be carried out.
    if (hooks == nullptr || !hooks->isLocalVariant())
        return answerStatus(501);
    // Starting and stopping the engine changes what every client sees: it
    // needs the editing right like every other change of the engine.
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    return answerStatus(hooks->startEngine(false) ? 200 : 500);
}

int XCProcessHttpRequestPutEngine::answerStopEngine() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr || !hooks->isLocalVariant())
        return answerStatus(501);
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    return answerStatus(hooks->stopEngine() ? 200 : 500);
}

int XCProcessHttpRequestPutEngine::answerCheckMail() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION")) {
        logMessage(LogErr, L"sendPutCheckMailResponse -> exiting because of NO autorization!");
        return finish();
    }
    // The right is checked above this line because a refusal needs its own status, which is no
    // longer possible after this header. From here on each outcome must leave through
    // endProgressPart, which ends the multipart answer.
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), L"chekMail");
    progress.start();

    XmlDocument body;
    const wchar_t* problem = nullptr;
    // The tests build on each other: the root's name is read last, once parsing has succeeded and
    // the root is known to exist.
    if (getBodyLength() <= 0)
        problem = L"sendPutCheckMailResponse -> received data length is zero!";
    else if (!parseBody(body) || body.getRoot() == nullptr)
        problem = L"sendPutCheckMailResponse -> received data could not be parsed!";
    else if (!body.getRoot()->getName().equals(L"checkMail"))
        problem = L"sendPutCheckMailResponse -> no 'checkMail' tag inside received data!";
    if (problem != nullptr) {
        logMessage(LogErr, problem);
        return endProgressPart(progress, XCString("<chekMail><errors><error><text><textId>IDS_34150</textId>"
                                                  "</text></error></errors></chekMail>"));
    }

    const XmlNode* root = body.getRoot();
    const XCString server = utf8Child(root, L"server", L"");
    const int port = portOf(utf8Child(root, L"port", L"25"));
    const XCString from = utf8Child(root, L"from", L"");
    XCMSmtp mailer(server.data(), port);
    mailer.setFrom(from.data());
    // User, password and ssl are read only if authenticated is exactly "T"; with any other text
    // the mailer keeps its own defaults for them.
    if (utf8Child(root, L"authenticated", L"F").equals("T")) {
        mailer.setAuthentication(utf8Child(root, L"user", L"").data(),
                                 utf8Child(root, L"password", L"").data());
        mailer.setSsl(utf8Child(root, L"ssl", L"F").equals("T") ? 1 : 0);
        logMessage(LogInfo, L"sendPutCheckMailResponse -> authentication is enabled...");
    }
    const XCString data = utf8Child(root, L"data", L"");
    const XCString subject = utf8Child(root, L"subject", L"");
    logMessage(LogInfo, L"sendPutCheckMailResponse -> sending to='%s', subject='%s'...", from.data(),
               subject.data());
    // The test mail goes to the sender's own address, so the request needs no separate recipient.
    const bool sent = mailer.send(from.data(), subject.data(), data.data());

    XCString xml("<chekMail>");
    if (sent) {
        logMessage(LogInfo, L"sendPutCheckMailResponse -> result is OK!");
        xml += "<isValid>T</isValid>";
    } else {
        logMessage(LogErr, L"sendPutCheckMailResponse -> result was NOT OK (returned %d)!",
                   mailer.lastStatus());
        xml += "<errors><error><text><textParams><textId>IDS_34150</textId><paramInteger>";
        xml += std::to_string(mailer.lastStatus()).c_str();
        xml += "</paramInteger></textParams></text></error></errors>";
    }
    xml += "</chekMail>";
    return endProgressPart(progress, xml);
}

int XCProcessHttpRequestPutEngine::answerCheckListener() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), L"checkListener");
    progress.start();

    XmlDocument body;
    if (!parseBody(body) || body.getRoot() == nullptr || !body.getRoot()->getName().equals(L"checkListener"))
        return endProgressPart(progress, XCString("<checkListener><errors><error><text><textId>IDS_35613"
                                                  "</textId></text></error></errors></checkListener>"));

    const XmlNode* root = body.getRoot();
    const XCString address = utf8Child(root, L"address", L"");
    const int port = portOf(utf8Child(root, L"socket", L""));
    XmlDocument listener;
    // This small document is the body for the other server and names the listener to be tested.
    // The address and socket read above say where that server itself is reached.
    XmlNode* listenerRoot = listener.createRoot(L"listener");
    XCWString text;
    root->getChildText(text, L"listenerAddress", L"");
    listenerRoot->addChild(L"ip")->setText(text);
    root->getChildText(text, L"listenerSocket", L"");
    listenerRoot->addChild(L"port")->setText(text);
    XCString document;
    listener.toString(document, true);

    // Stays 0 when no request can be made. With socket "70000", portOf gives 0, the client is
    // never created, and the answer below is the same error as for a failed test.
    int status = 0;
    if (!address.isEmpty() && port > 0) {
        XCHttpClient client;
        client.setTimeouts(kCheckListenerConnectMs, kCheckListenerReadMs);
        status = client.put(address.data(), port, "/services/events/listener.xml?test=T", document.data(),
                            document.length(), utf8Child(root, L"user", L"").data(),
                            utf8Child(root, L"password", L"").data());
        client.close();
    }
    XCString xml("<chekMail>");
    // Success is 204 alone; even a 200 from the other server counts as a failed test.
    if (status == 204)
        xml += "<isValid>T</isValid>";
    else
        xml += "<errors><error><text><textId>IDS_35613</textId></text></error></errors>";
    xml += "</chekMail>";
    return endProgressPart(progress, xml);
}
