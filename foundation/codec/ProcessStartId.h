#pragma once

// A random GUID made once per run of the process, as text: what the system
// status tells a client that keeps state on this server (a central server's
// listener of its events), so that a restart, however quick, reads as one.
// A reload keeps it.
const char* processStartId();
