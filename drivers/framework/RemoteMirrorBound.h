#pragma once

#include <cstddef>

// How many devices of another server a driver mirrors at most (1,000 by
// default): a server listing more has the first ones of its list mirrored,
// and no question is asked of the rest. Tests make it smaller (the engine
// sets it at start from its test setting; 0 restores the default).
void setRemoteMirrorDeviceBound(size_t devices);
size_t remoteMirrorDeviceBound();
