#pragma once

#include "foundation/text/XCStringT.h"

// Reads the whole file folder + fileName (the setup's resources folder when
// folder is empty) and stores the base64 text of its bytes in out. False
// when the file cannot be opened or read whole, or when the file name could
// leave the folder (it holds a ".." component, begins with a separator or
// holds a control character).
bool readFileAsBase64(XCString& out, const XCWString& fileName, const XCWString& folder);

// A picture of the answers as base64: from the customised images folder
// (images folder + "../../Customize/Images/"), else from the resources
// folder.
bool loadImageAsBase64(XCString& out, const XCWString& fileName);
