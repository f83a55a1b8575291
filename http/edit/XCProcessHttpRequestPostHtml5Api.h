#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// POST services/html5Api/: "strings.json", the language texts the browser
// client asks for with a JSON body {"lng": code, "ids": ["IDS_n", ...]},
// which may come percent-encoded.
class XCProcessHttpRequestPostHtml5Api : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;
    // Each request checks its access before it reads the body, so a Digest
    // client's first POST, sent without its body, gets its challenge.
    bool acceptsEmptyPost() const override { return true; }
    int answerStrings();
};
