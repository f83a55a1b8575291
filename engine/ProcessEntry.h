#pragma once

// The process itself: command line, pid file, daemonising, clock repair,
// start-up, the one-second main loop with the watchdog, reloads and the
// orderly stop.

// The process entry; its result is the exit status: 0 after an orderly stop,
// 1 for an option error, a pid file that names a live process, a failed
// fork, a start-up step that fails or an exception that ends the run.
int telvaroMain(int argc, char** argv);

// Start-up, main loop and shutdown; 0 after an orderly stop, 1 when a
// start-up step fails.
int run();

// SIGUSR1: asks the main loop for a reload.
void onReloadSignal(int signalNumber);
// SIGTERM: asks the main loop to end.
void onTerminateSignal(int signalNumber);

// Feeds the hardware watchdog "/dev/watchdog": opens it on the first call
// (and after a failed open), writes one blank on every later call.
void kickWatchdog();
