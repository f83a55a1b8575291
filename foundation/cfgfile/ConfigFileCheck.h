#pragma once

#include "foundation/text/XCStringT.h"

// Why a configuration file cannot be used, as "<file>: <reason>" (the file
// as the system names it, e.g. "/mnt/f1/Cfg/default.xcfg: not a well-formed
// XML document at line 3, column 5: mismatched tag", where and why the XML
// reader refused it); empty when it is a regular file that can be read and
// is a well-formed XML document, or when it is absent.
//
// A file that is present but cannot be used is never written over: the
// start, the reload and every request that reads one of the configuration
// files and would save it refuse on this reason, and the saves of the
// engine file and of the application document check it once more, so that
// the user's file stays byte for byte until it is mended. The loaders of
// the virtual drivers' files (calculated variables, zones, discriminators)
// leave such a file out with one line that gives this reason, and a reload
// refuses on it. An absent file is created with its defaults as before.
XCString unusableFileReason(const XCWString& file);
