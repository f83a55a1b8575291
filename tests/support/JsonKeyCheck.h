#pragma once

#include <string>

// The first key that an object of the JSON text holds twice, with the path
// of that object ("$.a.b[2]"); empty when no object repeats a key, or when
// the text does not begin with a JSON object or array. Text after the
// first value is ignored; a text that breaks off is checked as far as it
// goes.
std::string firstRepeatedJsonKey(const std::string& text);

// A test failure naming the repeated key when the text repeats one; what
// says where the text came from.
void expectNoRepeatedJsonKey(const std::string& text, const std::string& what);
