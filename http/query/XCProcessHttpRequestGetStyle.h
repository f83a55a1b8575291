#pragma once

#include <memory>

#include "http/server/XCProcessHttpRequest.h"

class XCHttpTaskProgress;

// GET services/styles/get.xml: every text style file of the configuration
// folder ("*.*.xsty") gathered into one "styles" document for the editor,
// sent as a progress stream that advances one step per file.
class XCProcessHttpRequestGetStyle : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerStyles();

protected:
    // The progress publisher of the answer, on the bound response.
    virtual std::unique_ptr<XCHttpTaskProgress> makeProgress();
};
