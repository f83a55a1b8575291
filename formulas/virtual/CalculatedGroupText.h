#pragma once

#include "foundation/text/XCStringT.h"

class XmlNode;

// Reading the settings of a calculated-variables group's element and of the
// files beside it.

// The text of the child, the fallback when it is missing.
XCWString calText(const XmlNode& element, const wchar_t* name, const wchar_t* fallback = L"");
// The child reads "T".
bool calFlag(const XmlNode& element, const wchar_t* name, const wchar_t* fallback = L"F");
// The child's leading whole number.
int calInt(const XmlNode& element, const wchar_t* name, const wchar_t* fallback);
// The configuration folder, empty before the settings exist.
XCWString cfgFolder();
