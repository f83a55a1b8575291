#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/parking/, in the parking variant of the program only: the
// parking configuration of "default.xpark" for the editor (get.xml) and an
// occupancy summary of the parking sensors for clients (status.xml).
// Outside that variant the service knows no request ("help" lists none and
// everything else answers 501).
class XCProcessHttpRequestGetParking : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    // The dimensions of the status table: sensor types, configured states,
    // states.
    static const int kSensorTypes = 4;
    static const int kConfiguredStates = 3;
    static const int kStates = 3;

    // The sensor counts, indexed by sensor type, configured state and state.
    struct StatusCounts {
        int cells[kSensorTypes][kConfiguredStates][kStates] = {};
        // Adds one sensor; a type outside 0..3 counts as 0, a configured
        // state or state outside 0..2 counts as 0.
        void add(int type, int configuredState, int state);
    };

    int process() override;

    int answerGet();
    int answerStatus();
    // The "parkingStatus" document of the counts.
    void writeStatus(const StatusCounts& counts);
};
