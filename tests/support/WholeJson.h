#pragma once

#include <string>

// The JSON text of a whole XML document as JSON answers were made before
// they were converted as written: the document parsed, an empty object as
// root, the root element converted into it ("{}" when it is not
// well-formed).
std::string wholeJsonOfXml(const std::string& xml);
