#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

// Discriminator documents (".xdct") define named time slots or conditions.
// Beside each one the system keeps an index file, the document's name
// followed by "i" (".xdcti"): an XML copy of the document's list element
// without the parts clients do not need, so that the names can be listed
// and checked without reading the whole document.
//
// Folders are paths ending with "/". File names must name an entry of the
// folder (see isPlainFileName) and names put into a file pattern must be
// plain text (see isPlainLookupName); other names find nothing.

// out = the title of the first file in the folder matching
// "*." + name + "*.xdct"; empty without a match.
void findDiscriminatorFile(const XCWString& folder, const XCWString& name, XCWString& out);

// Writes the index of folder + fileName as folder + fileName + "i". The
// document's "type" (default "SLOTS") chooses the list: "SLOTS" or an empty
// type its "hourTypes" element, every child without its "id" and "color"
// children; "CONDITIONS" its "conditions" element, every child without its
// "exp" children. False when the document cannot be loaded, has another
// type or lacks the element, or when the index could not be saved.
bool buildDiscriminatorIndex(const XCWString& folder, const XCWString& fileName);

// out = the "name" text of each entry of the index of fileName (".xdct" is
// appended when the name does not end with it), in order; the index is
// built first when it cannot be loaded. True when out holds a name.
bool listDiscriminatorNames(const XCWString& folder, const XCWString& fileName, std::vector<XCWString>& out);

// The same for the document baseName + ".xdct".
bool listDiscriminatorNamesOf(const XCWString& folder, const XCWString& baseName,
                              std::vector<XCWString>& out);

// True when the discriminator a reference names defines the name as an
// "hour" or a "condition" entry. The reference is the discriminator's name
// followed by five characters; its document is found with
// findDiscriminatorFile. A reference shorter than five characters, a
// missing document and a name holding "?" or a control character give
// false.
bool discriminatorHasName(const XCWString& folder, const XCWString& reference, const XCWString& name);
