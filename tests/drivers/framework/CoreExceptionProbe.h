#pragma once

#include <string>

#include "foundation/sys/CoreException.h"

// What a call threw: whether a CoreException came out, its code and its
// message ("<none>" when it had none).
struct ThrownCore {
    bool thrown = false;
    int code = -1;
    std::string message;
};

template <typename Call> ThrownCore catchCore(Call call) {
    ThrownCore result;
    try {
        call();
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        result.thrown = true;
        result.code = e.getCode();
        result.message = e.getMessage() ? e.getMessage() : "<none>";
    }
    return result;
}
