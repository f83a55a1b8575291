#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

// One text description (a "text" element of text parts) that a client
// joins into an HTML fragment listing the descriptions of the variables the
// references name, perLine to a line:
//   "<html>", then for each reference that binds and whose description can
//   be read its description, followed by "<BR>" after every perLine-th
//   reference (counted over all references, skipped ones included) or else
//   by the separator and a blank unless it is the last reference; then
//   "</html>".
// The HTML marks and the separator are XML-escaped inside their "textStr"
// parts. A perLine below 1 counts as 1.
XCString formatVariableDescriptionsHtml(const std::vector<XCWString>& references, int32_t perLine,
                                        const XCString& separator);
