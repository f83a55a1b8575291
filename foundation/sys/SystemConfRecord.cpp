/*
 * Resets and compares the settings record. clear assigns a fresh record, so a new member is
 * covered there without a change, whereas equals names each member and ignores one not added to
 * it.
 */
#include "foundation/sys/SystemConfRecord.h"

void SystemConfRecord::clear() {
    *this = SystemConfRecord();
}

bool SystemConfRecord::equals(const SystemConfRecord& o) const {
    return dhcpEnabled == o.dhcpEnabled && ip == o.ip && netmask == o.netmask && gateway == o.gateway &&
           nameServer0 == o.nameServer0 && nameServer1 == o.nameServer1 && hostName == o.hostName &&
           clientId == o.clientId && ntpServer0 == o.ntpServer0 && ntpServer1 == o.ntpServer1 &&
           actModeHost == o.actModeHost && actModeId == o.actModeId && paScheme == o.paScheme &&
           publicAddress == o.publicAddress && actModePort == o.actModePort &&
           extraHttpPort == o.extraHttpPort;
}
