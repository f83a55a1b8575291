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
