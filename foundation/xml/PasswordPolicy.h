#pragma once

#include <cstddef>

class XmlNode;

// Checks a new password against a password policy node. Without a policy
// every password passes. Otherwise every character must be an ASCII letter,
// an ASCII digit or one of the special characters ! # $ % & ( ) * - . / @ _ ~
// (white space is refused), and the policy's rules, each on when its
// "enabled" child is exactly "T", apply:
//   "maximunCharacters": at most "value" characters;
//   "minimunCharacters": at least "value" characters;
//   "especialCharacters": at least "value" special characters.
// A null password is the empty password.
bool checkPasswordPolicy(const XmlNode* policy, const wchar_t* password);
