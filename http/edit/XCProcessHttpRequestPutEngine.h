#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT services/engine/ outside the editing lock: the editor takes the
// editing lock here (lock.xml answers its id and the change stamps of every
// resource kind), tests mail settings and a listener before it saves them,
// and a local installation starts and stops the engine.
class XCProcessHttpRequestPutEngine : public XCProcessHttpRequestPut {
public:
    // The version of the application documents this engine holds; editors
    // of other major versions or newer minor versions get no lock.
    static const wchar_t* const kConfigurationVersion;
    // The resource kinds' names by index, as the lock answer names them.
    static const wchar_t* const kResourceKindNames[23];

    static XCProcessHttpRequest* create();

    int process() override;

    int answerCheckMail();
    int answerLock();
    int answerStartEngine();
    int answerStopEngine();
    int answerCheckListener();

private:
    // Stops the progress and writes the last part (after the declaration)
    // and the closing boundary; the result of finish.
    int endProgressPart(class XCHttpTaskProgress& progress, const XCString& xml);
};
