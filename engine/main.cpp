#include <malloc.h>

#include "engine/ProcessEntry.h"

int main(int argc, char** argv) {
    // Every poll thread would otherwise get a malloc arena of its own (up to
    // eight per core), each keeping its own free blocks and partly used
    // pages resident; the threads allocate little and seldom, so two arenas
    // serve them without contention worth the memory.
    mallopt(M_ARENA_MAX, 2);
    return telvaroMain(argc, argv);
}
