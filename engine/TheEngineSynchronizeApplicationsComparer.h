#pragma once

#include <vector>

#include "engine/EngineSynchronizeApplicationsComparer.h"
#include "foundation/text/XCStringT.h"

// The comparer of this server: an exported application is accepted only when
// its device tree holds, as a first-level device, the host computer's own
// embedded device. Only the direct "device" children of "commSystem" are
// looked at, in document order; one without a "driver" child ends the walk
// with a refusal, and the driver type must equal an embedded type exactly.
class TheEngineSynchronizeApplicationsComparer : public EngineSynchronizeApplicationsComparer {
public:
    TheEngineSynchronizeApplicationsComparer() = default;
    virtual ~TheEngineSynchronizeApplicationsComparer() = default;

    bool compare(const XmlDocument& application) override;

    // The one comparer of the process, built on first use (once, also when
    // two imports ask at the same time) and destroyed at process exit.
    static TheEngineSynchronizeApplicationsComparer& instance();

private:
    // The driver types of the host's embedded device (the registrations
    // that say ownComputer).
    static std::vector<XCWString> embeddedDriverTypes();
};
