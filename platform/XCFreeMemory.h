#pragma once

// Gives the heap's free memory back to the system: glibc's arenas are
// trimmed (malloc_trim) and, in a build with the address sanitizer, its
// allocator's quarantine and free pages are released as well, so that the
// resident size after a burst of work returns to what is in use. It walks
// the heap: called once a large piece of work ends, never per request.
void giveBackFreeMemory();

// How often giveBackFreeMemory ran in this process.
unsigned long long giveBackFreeMemoryCount();

// Whether the heap is the address sanitizer's, which puts a header and a red
// zone beside every block and shadows what it holds: a small block takes
// about a quarter more of the process's memory than in glibc's heap (the
// rows of a graph: 66 bytes a value against 52).
bool heapIsSanitized();
