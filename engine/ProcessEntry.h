#pragma once

// The process itself: command line, pid file, daemonising, clock repair,
// start-up, the one-second main loop with the watchdog, reloads and the
// orderly stop.

// The exit status when the HTTP server cannot listen on its address and
// port; the daemon then prints one line saying why, e.g. "Cannot listen on
// 127.0.0.1:8080: Address already in use".
const int kCannotListenStatus = 2;
// The exit status when a configuration file the start reads (the engine
// file, "default.xcfg", "security.xcfg" or "users.xcfg") is present but
// cannot be read or parsed; the file is left as it is and the daemon prints
// one line naming it and why, e.g. "Cannot use the configuration file
// /mnt/f1/Cfg/default.xcfg: not a well-formed XML document".
const int kUnreadableConfigurationStatus = 3;

// The process entry; its result is the exit status: 0 after an orderly stop,
// kCannotListenStatus when the HTTP server cannot listen,
// kUnreadableConfigurationStatus when a configuration file cannot be used, 1
// for an option error, a pid file that names a live process, a failed fork,
// another start-up step that fails or an exception that ends the run.
int telvaroMain(int argc, char** argv);

// Start-up, main loop and shutdown; 0 after an orderly stop,
// kCannotListenStatus when the HTTP server cannot listen,
// kUnreadableConfigurationStatus when a configuration file cannot be used, 1
// when another start-up step fails.
int run();

// SIGUSR1: asks the main loop for a reload, which prints (and logs) one
// line: "Configuration reloaded: " and what it loaded ("2 calculated
// variables groups, 1 zone, 0 discriminators"), or "Reload refused, the
// configuration in force is kept: <file>: <reason>" when a file it reads
// (the virtual drivers' files included) cannot be read or parsed.
// Requests in progress that keep it out longer than one held wait of the
// busy flag (XCEngineLock) are said once ("Reload waits for requests in
// progress: N; ..."); other requests are served meanwhile and the reload
// follows when those end. Past its bound (the HTTP server's overdue time and
// a minute) it is refused with a line that says why; a stop ends the wait.
void onReloadSignal(int signalNumber);
// SIGTERM: asks the main loop to end.
void onTerminateSignal(int signalNumber);

// Feeds the hardware watchdog "/dev/watchdog": opens it on the first call
// (and after a failed open), writes one blank on every later call.
void kickWatchdog();
