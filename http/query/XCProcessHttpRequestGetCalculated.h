#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/calculated/: the groups of calculated variables of the
// configuration folder's "default.xcal" for the editor, as stored (element
// names with a lower-case first letter, attributes and empty leaves left
// out).
class XCProcessHttpRequestGetCalculated : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerVariablesGroups();
};
