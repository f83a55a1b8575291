#pragma once

#include <vector>

#include "http/server/XCProcessHttpRequest.h"

// GET services/events/: the live state of the event engine (the active
// events and those waiting for acknowledgement), the recorded instances of
// a period, and, for the editor, the events configuration and the time
// tables as stored in the configuration folder. The live answers and the
// records are written by the event server; the event table is not part of
// this build and answers 501.
class XCProcessHttpRequestGetEvents : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerNotified();
    int answerActived();
    int answerLogger();
    int answerTable();
    int answerCalendars();
    int answerGet();

private:
    int answerStatus(int status);
    // The configuration document of the folder (root children written by
    // name, in order) under the root name with the change stamp of kind.
    int answerConfigDocument(const char* rootName, int guidKind, const wchar_t* fileName,
                             const std::vector<const wchar_t*>& sections);
};
