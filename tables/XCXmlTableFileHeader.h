#pragma once

#include "tables/XCXmlTable.h"

class XCDriver;
class XCStdFile;

// The header of a device's month data file as a PROPERTY / VALUE table:
// the file's identification, its counts and, for a standard records (STD)
// file, every listed header value formatted by its code. The month is that
// of the first column's device's earliest data; the device is the one the
// first column names. No toolbar, no aggregation.
class XCXmlTableFileHeader : public XCXmlTable {
public:
    int getTableType() const override { return 1; }
    // 1 when the device was found (rows may still be absent), 0 otherwise.
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;

private:
    void writeTitle(XCHttpResponse& response, const XCWString& device);
    void writeTableInfo(XCHttpResponse& response);
    void writeStdRows(XCHttpResponse& response, const XCWString& device);
    void writeHeaderValue(XCHttpResponse& response, const XCStdFile& file, int code, double value,
                          int yearBase);
};
