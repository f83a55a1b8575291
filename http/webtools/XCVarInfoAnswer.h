#pragma once

class XCProcessHttpRequest;
class XCWebToolsResponseFormatterVarInfoAbstract;

// Describes the variables of devices ("id") or single variables ("var")
// ("mode", "shortMode") through a variable-information formatter. The
// result is the keep-alive result of the finished answer.
int writeVarInfo(XCProcessHttpRequest* request, XCWebToolsResponseFormatterVarInfoAbstract* formatter);
int writeVarInfoXml(XCProcessHttpRequest* request);
int writeVarInfoJson(XCProcessHttpRequest* request);
