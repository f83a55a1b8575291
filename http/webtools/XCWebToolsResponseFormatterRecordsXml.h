/*
 * Declares the XML form of the records answer, with the same set of steps as the JSON form, so a
 * caller can drive either through the abstract base. Structured payloads are passed as pointers
 * and may be null, in which case the field is skipped. Apart from the request held by the base,
 * the object's only state is the text buffer that writeField reuses.
 */
#pragma once

#include <string>

#include "http/webtools/XCWebToolsResponseFormatterRecordsAbstract.h"

// The records answer written as XML (root "recordGroup")
class XCWebToolsResponseFormatterRecordsXml : public XCWebToolsResponseFormatterRecordsAbstract {
public:
    explicit XCWebToolsResponseFormatterRecordsXml(XCProcessHttpRequest* request);
    ~XCWebToolsResponseFormatterRecordsXml();

    bool begin() override;
    void beginRecordGroup(int periodSeconds) override;
    // A nonzero failed means the root is not closed; the answer is finished either way.
    int endRecordGroup(int failed) override;
    void beginRecord(const LoggerDataRecord& record) override;
    void endRecord() override;
    // Each call overwrites m_field, so one formatter must not be used by two threads at once.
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
    // Writes "<name>" with the escaped id inside "<id>".
    void openField(const char* name, const XCString& id);

    // The text of the field being written (writeField).
    std::string m_field;
};
