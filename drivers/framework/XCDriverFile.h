#pragma once

#include "drivers/framework/XCDriver.h"
#include "foundation/time/XCTimeSpan.h"

// The base of drivers whose data come from files instead of a device. No
// driver of this kind is created by the factories; a concrete file driver is
// a subclass that supplies at least its type token.
//
// A file driver has no thread: once started it stays in status 4 (started,
// nothing read) with its values reset, and starting and stopping complete at
// once.
class XCDriverFile : public XCDriver {
public:
    // Takes over the table, as the driver base does (list kind ordinary).
    explicit XCDriverFile(XCDriverVars* variables);
    ~XCDriverFile() override;

    // The driver keys; 1 only when the driver has a name afterwards.
    int loadConfig(const XmlNode* element) override;
    // The driver keys; 1 (0 for a null element, as the base).
    int saveConfig(XmlNode* element) const override;
    // Resets every variable and sets status 4. 1.
    int start() override;
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

    // The driver's own name: the files it replays bear it.
    XCWString getVariableFileName(VariableHandle handle) override;

    // The span one data file of the driver covers; zero until a subclass
    // sets it.
    virtual XCTimeSpan* getFilePeriod() { return &filePeriod; }

protected:
    XCTimeSpan filePeriod;
};
