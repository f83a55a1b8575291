#pragma once

class XCHttpTaskProgress;
class XmlDocument;

// What a driver that can run without its device on the simulator line
// ("COM_SIMULATOR") adds to its device base. The line never asks for this
// interface: it calls XCDriver's simulated operations, and an implementing
// driver's overrides serve both bases at once. simulatedStart,
// simulatedReadSetup and simulatedExtra are called from the driver's own
// simulated poll step and request.
//
// Objects are owned and destroyed as drivers, never through this class.
class XCDriverSimulated {
public:
    // Puts the driver's variables into their simulated initial state.
    virtual int simulatedStart() = 0;
    virtual int simulatedPollStep() = 0;
    // 2: nothing to prepare.
    virtual int simulatedPrepareCycle() { return 2; }
    virtual int simulatedWritePendingValues() = 0;
    virtual int simulatedRequest(int type, XCHttpTaskProgress* progress, XmlDocument* document) = 0;
    // The answer of request type 1 (read the set-up).
    virtual int simulatedReadSetup(XCHttpTaskProgress* progress, XmlDocument* document) = 0;
    virtual int simulatedExtra(int value) = 0;

    // The answer every simulated device gives a request: 0 for the
    // baud-rate search (29), 4097 (unsupported) for any other type.
    static int defaultSimulatedRequest(int type);
    // The set-up document of a simulated device: root "deviceCfg" with an
    // "information" holding "version" and "model" "simulated"; progress 0
    // then 100. 0.
    static int writeSimulatedSetup(XCHttpTaskProgress* progress, XmlDocument* document);

protected:
    XCDriverSimulated() = default;
    ~XCDriverSimulated() = default;
};
