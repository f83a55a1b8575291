#pragma once

#include <string>

#include "foundation/text/XCStringT.h"

class XmlNode;

// Stored passwords and access codes (of users, devices, gateways, mail and
// modem settings) never leave the server: an answer that shows a
// configuration gives each one that is set as kSecretIsSet, and a
// configuration written back with kSecretIsSet keeps the stored one.
//
// A secret is the text of an element named "password", "readPassword",
// "writePassword", "ftpPassword" or "pin", or of an "access" element (a
// meter's access code) of a "device" or "childDevice" element.

// The text an answer gives in place of a secret that is set.
extern const wchar_t* const kSecretIsSet;

// Whether an element of this name is a secret wherever it stands.
bool isSecretElementName(const XCWString& name);

// Gives every secret element at or below the node that is not empty the
// text kSecretIsSet.
void maskSecrets(XmlNode* node);

// The same on the text of an XML file: the text of every secret element
// that is not empty becomes kSecretIsSet; every other byte (attributes
// included) stays as it is.
std::string maskSecretsInXmlText(const std::string& text);

// Where a secret element of the written document holds kSecretIsSet, the
// secret stored at the same place is put back: the place is the path of
// element names from the nearest enclosing element that has an "id" child
// (with that id), or from below the root when there is none. A place the
// stored documents do not hold keeps what was written. Later stored
// documents are asked only for places the earlier ones do not hold.
void keepStoredSecrets(XmlNode* written, const XmlNode* const* stored, int storedCount);
