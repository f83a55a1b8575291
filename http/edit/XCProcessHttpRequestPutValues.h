#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT services/values/: resets device variables (accumulated maxima and
// minima, counters) by reference through their drivers. A variable is reset
// only when the user may force its device.
class XCProcessHttpRequestPutValues : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerResetValues();
};
