/*
 * Decodes one header field by its type code into a stored value that getValue then copies out.
 */
#include "datafiles/XCStdHeaderVariable.h"

#include "datafiles/StdValueCodes.h"

XCStdFile::XCStdHeaderVariable::XCStdHeaderVariable(uint16_t c) : code(c) {}

XCStdFile::XCStdHeaderVariable::~XCStdHeaderVariable() = default;

bool XCStdFile::XCStdHeaderVariable::decode(const uint8_t* bytes) {
    return decodeStdValue(code, bytes, m_value, 0);
}
