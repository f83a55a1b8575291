#include "events/rebootSystem.h"

#include "foundation/sys/logMessage.h"
#include "platform/XCHostReboot.h"

bool rebootSystem() {
    struct Candidate {
        const char* program;
        const wchar_t* missing;
    };
    static const Candidate candidates[] = {
        {"/usr/bin/save_reboot", L"File '/usr/bin/save_reboot' doesn't exist! Won't be executed..."},
        {"/usr/local/bin/save_reboot",
         L"File '/usr/local/bin/save_reboot' doesn't exist! Won't be executed..."},
        {"/sbin/reboot", L"File '/sbin/reboot' doesn't exist!"},
    };
    for (const Candidate& candidate : candidates) {
        if (!XCHostReboot::exists(candidate.program)) {
            logMessage(LogEmerg, L"%ls", candidate.missing);
            continue;
        }
        if (!XCHostReboot::start(candidate.program, 5000))
            logMessage(LogAlert, L"The reboot program '%s' could not be started", candidate.program);
        return true;
    }
    return false;
}
