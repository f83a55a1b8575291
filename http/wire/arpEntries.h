#pragma once

#include <cstdint>

// Static ARP entries, which let the host reach a network converter that has
// no usable IPv4 address yet: the address the set-up wants to talk to is
// bound to the converter's MAC address, and the binding is removed
// afterwards. Both run the host's "arp" program (kArpProgram) by argument
// vector, never through a shell, and wait for it at most kArpWaitMs.
//
// Only a dotted IPv4 address (four decimal numbers of 0 to 255) and a MAC
// address of six pairs of hexadecimal digits are passed on; anything else is
// refused before a program runs. True only when the program ran and ended
// with status 0: a missing or failing arp is a failure.

static const char* const kArpProgram = "/usr/sbin/arp";
static const int kArpWaitMs = 10000;

// The address in network byte order's text form ("a.b.c.d" of the four
// bytes in memory order) and the six bytes of the MAC.
bool arpSet(const uint8_t address[4], const uint8_t mac[6]);
// The MAC text may use ":" or "-" between its pairs and either letter case;
// it is passed upper-case with ":".
bool arpSet(const char* address, const char* mac);
bool arpDelete(const uint8_t address[4]);
bool arpDelete(const char* address);

// Checks and normalises the texts as arpSet does; false when they are not
// of the accepted forms.
bool isDottedIpv4(const char* address);
bool normaliseMacText(const char* mac, char out[18]);
