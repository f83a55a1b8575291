#include "http/query/XCProcessHttpRequestGetCalendarsQRX.h"

#include <vector>

#include "drivers/framework/DriverSettings.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCSecurityResourceKinds.h"

XCProcessHttpRequest* XCProcessHttpRequestGetCalendarsQRX::create() {
    return new XCProcessHttpRequestGetCalendarsQRX();
}

int XCProcessHttpRequestGetCalendarsQRX::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "getInformation.xml"))
        return answerInformation();
    if (matchesRequest(path, "getCalendars.xml"))
        return answerCalendars();
    return XCProcessHttpRequest::process();
}

XCWString XCProcessHttpRequestGetCalendarsQRX::calendarPath(const XCWString& name) {
    const XCWString folder = editorCfgPath();
    if (folder.isEmpty())
        return XCWString();
    const DriverSettings* settings = DriverSettings::getInstance();
    XCWString path(folder);
    path += settings == nullptr ? XCWString(L" Calendar\\") : settings->calendarFilePrefix();
    path += name;
    path += XCWString(L".xqrxc");
    return path;
}

int XCProcessHttpRequestGetCalendarsQRX::answerInformation() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    std::vector<XCWString> titles;
    const XCWString pattern = calendarPath(XCWString(L"*"));
    XCFileFind find;
    if (!pattern.isEmpty() && find.findFile(pattern)) {
        bool more;
        do {
            more = find.findNextFile();
            if (!find.isDots() && !find.isDirectory())
                titles.push_back(find.getFileTitle());
        } while (more);
    }
    sortNoCase(titles);
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("qRXCalInformation");
    writeTag("calendars");
    for (const XCWString& title : titles)
        writeElementWide("calendar", title.data());
    writeTag("/calendars");
    writeTag("/qRXCalInformation");
    return finish();
}

int XCProcessHttpRequestGetCalendarsQRX::answerCalendars() {
    XCWString name;
    getUriParams().getChildText(name, L"name", L"");
    if (name.isEmpty())
        return answerEditorStatus(*this, 404);
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    if (!isPlainNamePart(name))
        return answerEditorStatus(*this, 404);
    const XCWString pattern = calendarPath(name);
    XCFileFind find;
    XCWString found;
    if (!pattern.isEmpty() && find.findFile(pattern)) {
        bool more;
        do {
            more = find.findNextFile();
            if (!find.isDots() && !find.isDirectory()) {
                found = find.getFilePath();
                break;
            }
        } while (more);
    }
    XmlDocument calendar;
    if (found.isEmpty() || !calendar.load(found.data()) || !calendar.hasRoot())
        return answerEditorStatus(*this, 404);
    writeEditorOkHeader(*this, true);
    writeXmlNode(calendar.getRoot(), true);
    return finish();
}
