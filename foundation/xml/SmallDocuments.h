#pragma once

#include "foundation/text/XCStringT.h"

class XmlDocument;

// Small XML documents shared by several services.

// The description of the user parameters sent to the client: the root
// "users" with one child "parameters" holding one "param" per parameter
// (NAME, DESCRIPTION, MAIL, PHONE, PHONEGSM, NIF, ADDRESS, ORGANIZATION,
// POSITION, TAGID, TAGNAME), each with "type", "textId", "maxElements" and
// "visible" ("T" or "F"). Returns 1.
int buildUsersParametersXml(XmlDocument& document);

// Reads the identity text of a device (device, company, version and
// date-time, one per line) into the root "deviceId". Each line ended by a
// line feed becomes a child: "device", "company", "version", "datetime",
// then children named by the line itself; the child's text is the line
// decoded from UTF-8, carriage returns included. A last line without a
// line feed is ignored. False, with an empty root, for an empty text.
bool parseExportHeader(XmlDocument& document, const XCString& text);

// Reads a host configuration text (lines KEY="value", LF or CR LF ended)
// into the root "system": one child per line, named by the key in lower
// case, holding the value between the first and the last double quote
// (decoded from UTF-8). Lines without "=", with a key of other characters
// than letters, digits and "_", or with a value not in double quotes are
// skipped. False, with an empty root, for an empty text.
bool parseSystemConfText(XmlDocument& document, const XCString& text);
// The text of such a document: one line NAME="text" per child of the root,
// the name in upper case, the text in UTF-8. False without a root, or when
// a name is not a key or a text holds a double quote, a backslash, "$", a
// back quote or a control character (it would change the file's lines).
bool formatSystemConfText(XCString& out, const XmlDocument& document);
