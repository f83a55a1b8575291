/*
 * Declares a formatter that turns the steps of a records answer into JSON: the start, a group with
 * its period, the records and one write call per kind of field. The calls nest, so fields belong
 * between beginRecord and endRecord, and records between beginRecordGroup and endRecordGroup. The
 * text goes through an owned XCWebToolsJsonWriter, and two byte flags live as long as the object.
 */
#pragma once

#include <memory>
#include <cstdint>

#include "http/webtools/XCWebToolsResponseFormatterRecordsAbstract.h"

class XCWebToolsJsonWriter;

// The records answer written as JSON text, straight to the response
class XCWebToolsResponseFormatterRecordsJson : public XCWebToolsResponseFormatterRecordsAbstract {
public:
    explicit XCWebToolsResponseFormatterRecordsJson(XCProcessHttpRequest* request);
    // Must be defined where XCWebToolsJsonWriter is a complete type. It is only forward declared
    // here, and unique_ptr cannot delete an incomplete type.
    ~XCWebToolsResponseFormatterRecordsJson();

    bool begin() override;
    void beginRecordGroup(int periodSeconds) override;
    int endRecordGroup(int failed) override;
    void beginRecord(const LoggerDataRecord& record) override;
    void endRecord() override;
    void writeField(const XCString& id, double value) override;
    void writeFieldComplex(const XCString& id, const XCValueComplex* payload) override;
    void writeFieldFO(const XCString& id, const XCValueComplexFO* payload) override;
    void writeFieldFOWaveform(const XCString& id, const XCValueComplexXFO* payload) override;
    void writeFieldARM(const XCString& id, const XCValueComplexARM* payload) override;
    void writeFieldEVQ(const XCString& id, const XCValueComplexEVQ* payload) override;
    void writeFieldXEVQ(const XCString& id, const XCValueComplexXEVQ* payload) override;
    void writeFieldCLW(const XCString& id, const XCValueComplexCLW* payload) override;
    void writeFieldCLW102(const XCString& id, const XCValueComplexRIFUKCLW* payload) override;
    void writeFieldMEKES(const XCString& id, const XCValueComplexMEKES* payload) override;
    void writeFieldHAC(const XCString& id, const XCValueComplexHAC* payload) override;

private:
    // The separator before a field, then "{", the type member when given,
    // and the id member.
    bool openField(const char* type, const XCString& id);

    // Sole owner of the writer, which also makes the formatter impossible to copy.
    std::unique_ptr<XCWebToolsJsonWriter> m_writer;
    uint8_t m_recordWritten;
    uint8_t m_fieldWritten;
};
