/*
 * Defines the virtual destructor behind deletion through the base class.
 */
#include "datafiles/XCFile.h"

XCFile::~XCFile() = default;
