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
    // A request body and anything else of 256 KiB or more is mapped on its
    // own and given back to the system when freed. Left to itself, malloc
    // raises this threshold to the largest block freed so far (up to 32
    // MiB), and later bodies then stay in the heap after their request.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    return telvaroMain(argc, argv);
}
