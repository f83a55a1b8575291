/*
 * Supplies the answers simulated devices share: a fixed result per request type and a minimal
 * set-up document, neither needing a driver object.
 */
#include "drivers/charge_points/XCDriverSimulated.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

int XCDriverSimulated::defaultSimulatedRequest(int type) {
    return type == 29 ? 0 : 4097;
}

int XCDriverSimulated::writeSimulatedSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    // Without a document the result is the unsupported code, and progress is left untouched.
    if (document == nullptr)
        return 4097;
    document->clear();
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (progress)
        progress->setPercentDone(0.0);
    information->setChildText(L"version", L"simulated");
    information->setChildText(L"model", L"simulated");
    if (progress)
        progress->setPercentDone(100.0);
    return 0;
}
