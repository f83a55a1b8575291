#pragma once

#include "foundation/text/XCStringT.h"

// out = the Base64 text (standard alphabet, "=" padding, one line) of the
// image file called name: from the images folder of the installation when
// it is there, else from the resources folder. False, with out empty, when
// neither holds it or the name could leave those folders (empty, absolute,
// holding a ".." step or a control character).
bool loadImageAsBase64(XCString& out, const XCWString& name);
