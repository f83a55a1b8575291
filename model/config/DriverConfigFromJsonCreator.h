#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/text/XCStringT.h"

class JsonDocument;
class JsonValue;
struct DriverConfigModbusBlock;
struct DriverConfigRecord;
struct DriverConfigVariable;

// Reads a parsed JSON driver description into a new DriverConfigRecord,
// which it owns.
//
// Failures throw Domain::CoreExceptionNS::CoreException and leave the record
// half read:
// - code 3 "In driver '<driverName>', field named '<key>' was not found!"
//   for a missing "driverName", a missing required key of a variable, or a
//   name outside its key's list;
// - code 3 "Mandatory content not found in .json file (msg: '<message>')!"
//   for a gap in "info" when mandatoryInfo is set (without it the gap is
//   logged and reading goes on);
// - code 3 "Connection type '<type>' not supported!" for a connection type
//   other than "RS" and "LINE";
// - code 0 without message when a description of a single block holds a
//   variable without "Group".
class DriverConfigFromJsonCreator {
public:
    struct NamedCode {
        const wchar_t* name;
        int32_t code;
    };

    DriverConfigFromJsonCreator(const JsonDocument& document, bool mandatoryInfo);
    ~DriverConfigFromJsonCreator();
    DriverConfigFromJsonCreator(const DriverConfigFromJsonCreator&) = delete;
    DriverConfigFromJsonCreator& operator=(const DriverConfigFromJsonCreator&) = delete;

    // Reads the whole document into the record (throws as above).
    void readDocument();
    const DriverConfigRecord& getRecord() const { return *m_record; }

    // The table of driver type tokens and their indexes by which
    // "allowedDrivers" is read; the setup hands it over once when it is
    // built. While it is empty, "allowedDrivers" is not read.
    static void setDriverTypeTable(const std::map<std::wstring, int32_t>& table);

private:
    void readInfo(const JsonValue& info);
    void readModbusBlocks(const JsonValue& blocks);
    void readBlockHeader(const JsonValue& element, DriverConfigModbusBlock& block);
    void readBlockVariables(const JsonValue& element, DriverConfigModbusBlock& block);
    void readVariables(const JsonValue& vars, DriverConfigModbusBlock& block);
    void readVariable(const JsonValue& element, DriverConfigModbusBlock& block);
    void formBlocksByGroup();
    void readConnections(const JsonValue& root);
    void readConnection(const JsonValue& element);
    void readCommunicationChannels(const JsonValue& root);
    void readAllowedDrivers(const JsonValue& root);

    // Member readers: the first member of the object named key, converted
    // by its form; a missing member (or, for readEnum, a name outside the
    // table) throws through throwFieldNotFound.
    bool readBool(const JsonValue& object, const char* key) const;
    int32_t readInt(const JsonValue& object, const char* key) const;
    double readDouble(const JsonValue& object, const char* key) const;
    XCString readString(const JsonValue& object, const char* key) const;
    int32_t readEnum(const JsonValue& object, const char* key, const NamedCode* table, size_t count) const;
    const JsonValue& readStringArray(const JsonValue& object, const char* key) const;
    [[noreturn]] void throwFieldNotFound(const char* key) const;

    // The list named key, or null after logging that the optional content
    // is missing.
    const JsonValue* findOptionalList(const JsonValue& root, const char* key) const;

    const JsonDocument& m_document;
    bool m_mandatoryInfo;
    std::unique_ptr<DriverConfigRecord> m_record;
};
