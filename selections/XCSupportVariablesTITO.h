#pragma once

#include "selections/XCSupportVariablesRelay.h"

// The support variables of the TITO relay (see XCSupportVariablesRelay).
class XCSupportVariablesTITO : public XCSupportVariablesRelay {
public:
    XCSupportVariablesTITO();
    ~XCSupportVariablesTITO() override;
};
