#pragma once

#include "foundation/text/XCStringT.h"

class LoggerDataRecord;
class XCProcessHttpRequest;
class XCValueComplex;
class XCValueComplexARM;
class XCValueComplexCLW;
class XCValueComplexEVQ;
class XCValueComplexFO;
class XCValueComplexHAC;
class XCValueComplexMEKES;
class XCValueComplexRIFUKCLW;
class XCValueComplexXEVQ;
class XCValueComplexXFO;

// The shape of a records answer: writeRecords reads the query and the
// records and calls these steps; an XML and a JSON subclass write them.
// Formatters live on the stack of their entry point and are never deleted
// through this class. Every payload writer does nothing for a null payload.
class XCWebToolsResponseFormatterRecordsAbstract {
public:
    explicit XCWebToolsResponseFormatterRecordsAbstract(XCProcessHttpRequest* request) : m_request(request) {}

    virtual bool begin() = 0;
    virtual void beginRecordGroup(int periodSeconds) = 0;
    // failed = 1: nothing was opened, only the answer is finished. The
    // keep-alive result of the finished answer.
    virtual int endRecordGroup(int failed) = 0;
    virtual void beginRecord(const LoggerDataRecord& record) = 0;
    virtual void endRecord() = 0;
    virtual void writeField(const XCString& id, double value) = 0;
    virtual void writeFieldComplex(const XCString& id, const XCValueComplex* payload) = 0;
    virtual void writeFieldFO(const XCString& id, const XCValueComplexFO* payload) = 0;
    virtual void writeFieldFOWaveform(const XCString& id, const XCValueComplexXFO* payload) = 0;
    virtual void writeFieldARM(const XCString& id, const XCValueComplexARM* payload) = 0;
    virtual void writeFieldEVQ(const XCString& id, const XCValueComplexEVQ* payload) = 0;
    virtual void writeFieldXEVQ(const XCString& id, const XCValueComplexXEVQ* payload) = 0;
    virtual void writeFieldCLW(const XCString& id, const XCValueComplexCLW* payload) = 0;
    virtual void writeFieldCLW102(const XCString& id, const XCValueComplexRIFUKCLW* payload) = 0;
    virtual void writeFieldMEKES(const XCString& id, const XCValueComplexMEKES* payload) = 0;
    virtual void writeFieldHAC(const XCString& id, const XCValueComplexHAC* payload) = 0;

protected:
    ~XCWebToolsResponseFormatterRecordsAbstract() = default;

    XCProcessHttpRequest* m_request;
};
