#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

class XCDriver;
class XCValue;

// PUT services/user/: the service of end-user clients. Forces device
// variables at once (each value a formula, evaluated with the reads the
// user may make), acknowledges events, and registers and tests listeners of
// the user kind.
class XCProcessHttpRequestPutUser : public XCProcessHttpRequestPut {
public:
    // Value types with this bit are numbers.
    static const int kNumericTypeBit = 0x1000;

    static XCProcessHttpRequest* create();

    int process() override;

    int answerForceVariables();
    int answerAcknowledge();
    int answerListener();
    int answerProducer();
    int answerTestListener();

    // The value to force for the text into a variable of the value type:
    // the formula's result when it evaluates (reading only what the request
    // may read), else, for a text variable, the text itself. False when a
    // numeric variable would get no number.
    bool forcedValue(const XCWString& text, int valueType, XCValue& out);
};
