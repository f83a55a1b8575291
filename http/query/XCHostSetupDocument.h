#pragma once

#include <string>

// The set-up document of the host's set-up pages ("setup.json"): eight
// groups (device, network, locale, paddress, time, actmode, security,
// services) gathered for each request in memory. The host values are read
// from files and the process table, never through a shell; a value that
// cannot be had is "?". Every text is JSON-escaped. The HTTP password is
// shown only as whether one is set. "{}" when the product constants or the
// network settings cannot be read.
//
// With defaults the factory network settings and an empty engine file are
// used.
std::string buildHostSetupJson(bool defaults, int deviceCount);

// The host values on their own (system paths under the host root):
// "uptime" as "N days" or "H:MM" from "/proc/uptime"; the share of user CPU
// time since start from "/proc/stat" ("12%"); the used share of memory from
// "/proc/meminfo" ("42.5%"; "?" for a total of 0); the used share of the
// file system of "/mnt/f1" ("7%").
std::string hostUptimeText();
std::string hostCpuUserText();
std::string hostMemoryUsedText(const std::string& meminfo);
std::string hostDiskUsedText();
// Whether a process of that name (its "/proc/<pid>/comm") runs.
bool hostProcessRuns(const char* name);
// Whether "/mnt/f1/imanager.xml" configures an integration: an "id"
// element with text.
bool hostIntegrationConfigured();
