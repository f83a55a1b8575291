#pragma once

#include "foundation/text/XCStringT.h"

class XmlDocument;

// The host settings text (KEY="value" lines) as an XML document with the
// root "system" and one child per key, named by the key in small letters.

// Builds the document from the text: lines are cut at line feeds and
// carriage returns, the first "=" splits key and value, the key is lowered,
// a value in double quotes loses them. A line without "=" or with an empty
// key is skipped; a key met again reuses its element. Returns 1.
int parseKeyValueText(XmlDocument& doc, const XCString& text);

// The text of the document: one KEY="value" line per child of the root, the
// name raised to capitals. Returns 1; 0 with out empty when the document is
// missing, has no root, or a child is not one of the host setting keys or
// holds a value that does not fit it (so the text can be written to the
// host's settings file as it is).
int buildKeyValueText(XCString& out, const XmlDocument* doc);
