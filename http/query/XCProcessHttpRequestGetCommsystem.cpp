/*
 * Answers three desktop-editor requests, with process() choosing the answer by path prefix. Each
 * answer first asks for the edition right and, when it is refused, only finishes. The two reading
 * requests send the 200 head before they look for their document, so a missing one becomes an
 * empty root element and not an error status. The trial run sends a multipart progress stream
 * instead: it parses the body, moves the progress on once for each device and child device, saves
 * the document in the temporary folder and closes with a result element.
 */
#include "http/query/XCProcessHttpRequestGetCommsystem.h"

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/StoredSecrets.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const wchar_t* const kCommsystemEdition = L"EDITION";

XCWString commsystemTextId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetCommsystem::create() {
    return new XCProcessHttpRequestGetCommsystem();
}

int XCProcessHttpRequestGetCommsystem::process() {
    // An unbound request has no response to write to, so 0 is returned with nothing sent.
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "get.xml"))
        return answerGet();
    if (matchesRequest(path, "getZones.xml"))
        return answerZones();
    if (matchesRequest(path, "debug.xml"))
        return answerDebug();
    // Any other path, "help" included, is left to the base class.
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetCommsystem::answerGet() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kCommsystemEdition))
        return finish();
    writeEditorOkHeader(*this, true);
    XmlDocument application;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr && hooks->copyApplicationDocument(application) && application.hasRoot()) {
        // Device access codes and gateway credentials go out only as set.
        maskSecrets(application.getRoot());
        // Must stay after the masking, since the tree is written just as it stands. The true
        // argument brings the XML declaration with it, which the fallback branch has to write
        // itself.
        writeXmlNode(application.getRoot(), true);
    } else {
        writeXmlDeclaration();
        writeRaw("<main></main>");
    }
    return finish();
}

int XCProcessHttpRequestGetCommsystem::answerZones() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kCommsystemEdition))
        return finish();
    writeEditorOkHeader(*this, true);
    XmlDocument zones;
    const XCWString folder = editorCfgPath();
    // The empty folder is tested first: without that test the load would look for a bare
    // "zones.xcfg" in the working directory.
    if (!folder.isEmpty() && zones.load(concat(folder, L"zones.xcfg").data()) && zones.hasRoot()) {
        writeXmlNode(zones.getRoot(), true);
    } else {
        writeXmlDeclaration();
        writeRaw("<zones></zones>");
    }
    return finish();
}

// Must agree with the loop in answerDebug(), which moves by 100 / count for each step. Two
// devices, one of them with three child devices, give 2 + 3 = 5 steps of 20 percent. A null root
// counts as 0.
int XCProcessHttpRequestGetCommsystem::countDebugSteps(const XmlNode* root) {
    const XmlNode* commSystem = root == nullptr ? nullptr : root->findNode(L"commSystem");
    if (commSystem == nullptr)
        return 0;
    int count = 0;
    for (auto it = commSystem->childrenBegin(); it != commSystem->childrenEnd(); ++it) {
        ++count;
        if (!(*it)->getName().equals(L"device"))
            continue;
        // Children are counted whatever their name, just as answerDebug() steps once for each of
        // them.
        if (const XmlNode* children = (*it)->findNode(L"childDevices"))
            count += children->childCount();
    }
    return count;
}

int XCProcessHttpRequestGetCommsystem::answerDebug() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kCommsystemEdition))
        return finish();
    // The head goes out before the progress object starts, because both write to the same
    // response.
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), L"setCommSystem");
    progress.start();
    progress.setTitle(commsystemTextId(34923).data());
    progress.setDescriptions(commsystemTextId(24561).data(), commsystemTextId(34924).data());

    XmlDocument result;
    XmlNode* resultRoot = result.createRoot(L"setCommSystem");

    XmlDocument posted;
    if (getBodyLength() > 0 && posted.parse(getBody())) {
        const int count = countDebugSteps(posted.getRoot());
        // Keeps the division from a zero count. A count above 0 also proves that the root and its
        // "commSystem" exist, so both are used below without a null test.
        if (count != 0) {
            const double step = 100.0 / count;
            const XmlNode* commSystem = posted.getRoot()->findNode(L"commSystem");
            for (auto it = commSystem->childrenBegin(); it != commSystem->childrenEnd(); ++it) {
                if (!(*it)->getName().equals(L"device"))
                    continue;
                progress.setPercentDone(progress.getPercentDone() + step);
                if (const XmlNode* children = (*it)->findNode(L"childDevices")) {
                    for (auto child = children->childrenBegin(); child != children->childrenEnd(); ++child)
                        progress.setPercentDone(progress.getPercentDone() + step);
                }
            }
        }
    } else {
        posted.clear();
    }

    // The document goes into the temporary folder, which is made private
    // first (it lies in the shared "/tmp"); the save replaces any earlier
    // file at once, never leaving a part-written one.
    const XCWString folder = editorTempPath();
    // The tests run in this order and stop at the first failure, so nothing is saved unless the
    // folder is known and was made private. A failure is only logged, and the stream still gets
    // its closing result.
    if (folder.isEmpty() || !createPrivateDirectory(folder) ||
        !posted.saveAs(concat(folder, L"default.xcfg").data()))
        logMessage(LogErr, L"The trial communication system could not be kept in '%ls'", folder.data());

    resultRoot->addChild(L"isValid")->setText(L"T");
    return endEditorProgressAnswer(*this, progress, resultRoot, false);
}
