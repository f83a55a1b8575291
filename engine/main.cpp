#include <malloc.h>

#include "engine/ProcessEntry.h"

int main(int argc, char** argv) {
    // Every poll thread would otherwise get a malloc arena of its own (up to
    // eight per core), each keeping its own free blocks and partly used
    // pages resident. The poll threads allocate little and seldom; the HTTP
    // workers allocate for every answer, and with fewer than eight arenas
    // their waits on the arenas' locks showed in the CPU of each answer
    // (two arenas: 180 instead of 113 µs for a device's live state).
    mallopt(M_ARENA_MAX, 8);
    return telvaroMain(argc, argv);
}
