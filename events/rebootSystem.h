#pragma once

// Restarts the host: the first reboot program present on the host
// ("/usr/bin/save_reboot", "/usr/local/bin/save_reboot", "/sbin/reboot")
// is started 5 s later in a child process, so the caller can still answer
// its client; the call returns at once. False when none is present.
bool rebootSystem();
