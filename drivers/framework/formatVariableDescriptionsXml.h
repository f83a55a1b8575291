#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

// out = a "text" element listing the descriptions of the referenced
// variables that bind, in order: perLine entries to a line, joined by the
// separator (a "textStr"), lines broken by a "textStr" holding the escaped
// text "<BR>". A description that is a text fragment keeps its elements;
// any other description becomes an escaped "textStr". References that do
// not bind, or whose description cannot be read, are left out. perLine 0 or
// less puts every entry on one line.
void formatVariableDescriptionsXml(XCString& out, const std::vector<XCWString>& references, int perLine,
                                   const XCString& separator);
