#pragma once

#include <cstdint>
#include <string>

// The host's network settings, as kept in "/etc/system.conf" (KEY="value"
// lines). Each text field holds at most the number of characters given
// beside it; reading cuts longer values.
class SystemConfRecord {
public:
    std::string dhcpEnabled;   // S_DHCP_ENABLED, 20: "TRUE" when the wired interface uses DHCP
    std::string ip;            // S_IP, 20
    std::string netmask;       // S_NETMASK, 20
    std::string gateway;       // S_GATEWAY, 20
    std::string nameServer0;   // S_NAMESERVER0, 20
    std::string nameServer1;   // S_NAMESERVER1, 20
    std::string hostName;      // S_HOSTNAME, 80
    std::string clientId;      // S_CLIENTID, 40: DHCP client id
    std::string ntpServer0;    // S_NTPSERVER0, 40
    std::string ntpServer1;    // S_NTPSERVER1, 40
    std::string actModeHost;   // S_ACTMODE_HOST, 256: host the active mode connects out to
    std::string actModeId;     // S_ACTMODE_ID, 20
    std::string paScheme;      // S_PA_SCHEME, 15: public address manager scheme
    std::string publicAddress; // S_PUBLIC_ADDRESS, 40
    int32_t actModePort = 0;   // S_ACTMODE_PORT
    int32_t extraHttpPort = 0; // S_EXTRA_HTTP_PORT

    // Empties every text and zeroes the numbers.
    void clear();
    // Field by field.
    bool equals(const SystemConfRecord& other) const;
};
