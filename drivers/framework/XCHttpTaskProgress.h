#pragma once

// The progress display of a long HTTP operation, as the lines use it.
//
// Minimal interface: the HTTP services provide the publisher; a line request
// only sets titles, alternating descriptions (by text id) and a percentage.
class XCHttpTaskProgress {
public:
    virtual ~XCHttpTaskProgress() {}
    virtual void setTitle(int textId) = 0;
    virtual void setDescription(int textId) = 0;
    virtual void setDescriptions(int firstTextId, int secondTextId, int periodMs) = 0;
    virtual void setPercentDone(double percent) = 0;
};
