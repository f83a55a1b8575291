#pragma once

#include "selections/XCSupportVariablesRelay.h"

// The support variables of the RALON relay (see XCSupportVariablesRelay).
class XCSupportVariablesRALON : public XCSupportVariablesRelay {
public:
    XCSupportVariablesRALON();
    ~XCSupportVariablesRALON() override;
};
