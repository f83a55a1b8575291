#pragma once

#include "selections/XCSelectionXmlCreatorMaxMinBABA.h"

// The maximum/minimum selection of the FIJUK panel analyser: the BABA's,
// over the same table.
class XCSelectionXmlCreatorMaxMinFIJUK : public XCSelectionXmlCreatorMaxMinBABA {
public:
    using XCSelectionXmlCreatorMaxMinBABA::XCSelectionXmlCreatorMaxMinBABA;
};
