#include "http/edit/XCProcessHttpRequestPutLockedEngine.h"

#include <exception>

#include "events/system/SystemEventAppEditorExport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// How long an import waits for a reload or another import to finish before
// it gives up with 503.
const int kImportBusyWaitMs = 60000;
const int kImportBusyTries = 5;

// Releases the engine's busy flag when the import leaves, however it leaves.
class ImportBusyGuard {
public:
    explicit ImportBusyGuard(const XCHttpServiceHooks* hooks) : m_hooks(hooks) {}
    ~ImportBusyGuard() { m_hooks->setEngineBusy(false, 0); }
    ImportBusyGuard(const ImportBusyGuard&) = delete;
    ImportBusyGuard& operator=(const ImportBusyGuard&) = delete;

private:
    const XCHttpServiceHooks* m_hooks;
};

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutLockedEngine::create() {
    return new XCProcessHttpRequestPutLockedEngine();
}

void XCProcessHttpRequestPutLockedEngine::registerService(XCHttpServiceMap& services) {
    services.add(XCHttpServiceMap::PutLocked, "engine", &XCProcessHttpRequestPutLockedEngine::create);
}

int XCProcessHttpRequestPutLockedEngine::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "unlock.xml"))
        return processUnlock();
    if (matchesRequest(path, "synchronize.xml"))
        return sendSynchronizeResponse();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutLockedEngine::processUnlock() {
    if (requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION")) {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        if (hooks != nullptr)
            hooks->releaseEditingLock();
        getResponse()->writeHeader(200, 0);
    }
    return finish();
}

int XCProcessHttpRequestPutLockedEngine::sendSynchronizeResponse() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    bool busy = false;
    for (int i = 0; hooks != nullptr && !busy && i < kImportBusyTries; ++i)
        busy = hooks->setEngineBusy(true, kImportBusyWaitMs);
    if (!busy)
        return answerStatus(503);
    ImportBusyGuard release(hooks);
    // The import merges the staged sections into the configuration folder's
    // files and reloads them: one that cannot be read would be replaced by
    // the staged sections alone.
    int result = 0;
    if (!configFilesUsable(kCfgFolderConfigFiles, result))
        return result;

    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), L"engineSynchronizeResponse");
    progress.start();
    progress.setTitle("IDS_35001");
    progress.setDescriptions("IDS_24561", "");
    progress.setPercentDone(0);

    bool setupLines = false;
    if (const XmlNode* params = getUriParams().getRoot()) {
        XCWString value;
        params->getChildText(value, L"setupBaudRate", L"");
        setupLines = value == XCWString(L"T");
    }

    XmlDocument answer;
    answer.createRoot(L"engineSynchronizeResponse");
    bool imported = false;
    try {
        imported = hooks->synchronizeApplication(progress, setupLines, answer);
    } catch (const std::exception& e) {
        logMessage(LogErr, L"sendSynchronizeResponse: the import failed: %s", e.what());
    } catch (...) {
        logMessage(LogErr, L"sendSynchronizeResponse: the import failed.");
    }
    if (!imported) {
        logMessage(
            LogErr,
            L"Something went wrong while SYNCHRONIZATION! ResponseXML contains the error message inside.");
        XmlNode* root = answer.getRoot();
        if (root->findNode(L"errors") == nullptr)
            addTextElement(root->addChild(L"errors")->addChild(L"error"), L"IDS_34921", nullptr);
    }
    postSystemEvent(new SystemEventAppEditorExport(), XCWString());

    progress.stop();
    getResponse()->beginMultipartPart(0);
    writeXmlNode(answer.getRoot(), true);
    getResponse()->endMultipart();
    return finish();
}
