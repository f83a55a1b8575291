#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

class XCHttpServiceMap;

// PUT services/<lock id>/engine/<request> while the editing lock is held:
// the end of an editor's export.
//
// synchronize.xml imports everything the other locked services staged into
// the running application. The engine is marked busy for the whole import
// (every other request gets 503, a reload waits), the editor receives a
// multipart progress stream and, last, the "engineSynchronizeResponse"
// document with the application's new change stamp or the error texts. The
// busy flag is released on every path, also when the import throws. The
// query parameter "setupBaudRate" = "T" (exactly) restarts the lines with
// their connection set-up.
//
// unlock.xml gives the editing lock back and throws away whatever is still
// staged; it answers 200 without a body.
class XCProcessHttpRequestPutLockedEngine : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();
    static void registerService(XCHttpServiceMap& services);

    int process() override;

    int processUnlock();
    int sendSynchronizeResponse();
};
