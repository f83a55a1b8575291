#pragma once

// Gives the heap's free memory back to the system: glibc's arenas are
// trimmed (malloc_trim) and, in a build with the address sanitizer, its
// allocator's quarantine and free pages are released as well, so that the
// resident size after a burst of work returns to what is in use. It walks
// the heap: called once a large piece of work ends, never per request.
void giveBackFreeMemory();
