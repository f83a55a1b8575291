#pragma once

#include "selections/XCSupportVariablesRelay.h"

// The support variables of the BAGIK relay (see XCSupportVariablesRelay).
class XCSupportVariablesBAGIK : public XCSupportVariablesRelay {
public:
    XCSupportVariablesBAGIK();
    ~XCSupportVariablesBAGIK() override;
};
