#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/text/XCStringT.h"

class SystemConfRecord;
class SystemConstRecord;

// The host's shell-style configuration files of KEY="value" lines:
//
//   "/etc/system.default.conf"  factory defaults, read first
//   "/etc/system.conf"          current settings, read over the defaults and
//                               rewritten by the system
//   "/etc/system.const"         the product's constants, read only
//   "/tmp/dhcp_eth0.conf"       the wired interface's lease: address on the
//                               first line, mask on the second
//
// Every path is opened under the host root. Host programs read
// "/etc/system.conf" as shell text, so the writers accept only the known
// keys with values checked by field: a value can never add a line or a
// command to the file. The file is replaced atomically.
//
// Reading a line: a setting is found where its key occurs, followed at once
// by "=", then a double quote somewhere after; the value runs to the next
// double quote and is cut to the field's limit. Numbers take the digits
// right after the opening quote. Anything else leaves the field unchanged.

// Longest line kept of the settings files and of the constants file.
constexpr size_t kSystemConfLineLimit = 1530;
constexpr size_t kSystemConstLineLimit = 256;

// The host program that renews the DHCP lease and writes the lease file.
extern const char* const kDhcpHelperPath;
// How long a lease renewal may take before it is given up.
constexpr int kDhcpHelperTimeoutMs = 30000;

// Reads one line without its line feed, keeping at most `limit` characters
// (the rest of a longer line is skipped). False only at the end of the file.
bool readTextLine(std::string& line, size_t limit, FILE* file);

// Applies the text rule of `key` in `line` to the field.
void readQuotedSetting(std::string& field, size_t limit, const std::string& line, const char* key);
// Applies the number rule: the digits right after the opening quote, up to
// the first non-digit; no digit there leaves the field unchanged. A number
// beyond the 32-bit range stops at its largest value.
void readIntSetting(int32_t& field, const std::string& line, const char* key);

// Applies every line of the file to the record, then the DHCP step: when
// "S_DHCP_ENABLED" is "TRUE" the address and mask are emptied and taken from
// the lease file. With refreshLease the lease is renewed first by running
// the DHCP helper (no shell, bounded wait); plain reads run nothing.
void parseSystemConf(FILE* file, SystemConfRecord& record, bool refreshLease = false);

// Opens the file (a system path) and parses it; false when it cannot be
// opened.
bool readSystemConfFile(SystemConfRecord& record, const char* path, bool refreshLease = false);

// Empties the record, reads the defaults and then "/etc/system.conf" over
// them. The result is whether "/etc/system.conf" could be opened.
bool loadSystemConf(SystemConfRecord& record, bool refreshLease = false);

// Empties the record and reads the defaults alone.
bool loadDefaultSystemConf(SystemConfRecord& record);

// Runs the DHCP helper and waits for it (at most kDhcpHelperTimeoutMs).
// True when it ran and exited with status 0.
bool refreshDhcpLease();

// Writes the record in the file's layout (comment headings, one KEY="value"
// line per setting). False, with nothing written, when a value does not fit
// its field; false when a write fails.
bool printSystemConf(FILE* file, const SystemConfRecord& record);

// Replaces "/etc/system.conf" with the record. False, with the old file
// kept, when a value does not fit its field or the file cannot be written.
bool writeSystemConf(const SystemConfRecord& record);

// Reads "/etc/system.const"; false when it cannot be opened.
bool readSystemConst(SystemConstRecord& record);

// Whether the value may be written for the key (one of the sixteen setting
// keys): within the field's limit and of the field's form (an address, a
// host name, a plain token, digits or nothing for the numbers). Unknown
// keys give false.
bool isValidSystemConfSetting(const char* key, const std::string& value);

// Replaces "/etc/system.conf" with the text, created with the permissions
// 0600. The text must consist of empty lines, comment lines ("#" and
// printable text) and KEY="value" lines that pass isValidSystemConfSetting;
// anything else is refused (false) and the old file kept.
bool writeSystemConfText(const XCString& text);
// Whether writeSystemConfText would take the text (its form alone).
bool isAcceptableSystemConfText(const XCString& text);

// The bytes of "/etc/system.conf", zero bytes included. False when the file
// cannot be opened or read in full (out then keeps what was read).
bool readSystemConfText(XCString& out);
