#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

struct DriverConfigModbusBlock;
struct DriverConfigRecord;

// The small fixed vocabularies that drivers, lines and the JSON driver
// descriptions share, each with its conversions. Names are case-sensitive
// and compared exactly. Every failure throws
// Domain::CoreExceptionNS::CoreException and changes nothing; the tables
// are fixed and read-only, so every function may run in any thread.
//
// Communication channel types (the kind of line over which a driver type
// can be reached) and connection types of JSON-described drivers are two
// separate vocabularies: "RS" is channel 3 and connection 0.

enum ChannelType : int32_t {
    ChannelUDP = 0,
    ChannelTCP = 1,
    ChannelTCPGEPED = 2,
    ChannelRS = 3,
    ChannelGSM = 4,
    ChannelModbusTCP = 5,
    ChannelGUDP = 6,
    ChannelGTCP = 7,
    ChannelGMBTCP = 8,
    ChannelVIRTUAL = 9
};

enum ConnectionType : int32_t { ConnectionRS = 0, ConnectionLINE = 1 };

// "UDP" 0, "TCP" 1, "TCPGEPED" 2, "RS" 3, "GSM" 4, "ModbusTCP" 5, "GUDP" 6,
// "GTCP" 7, "GMBTCP" 8, "VIRTUAL" 9 (exact case). Any other name throws
// code 3 with "Communication channel type '<name>' not supported!".
int32_t channelTypeCode(const XCWString& name);

// The name of a channel code; any other code throws code 3 with
// "Communication channel type not supported!".
XCWString channelTypeName(int32_t code);

// "RS" 0, "LINE" 1 (exact case). Any other name throws code 3 with
// "Connection type '<name>' not supported!".
int32_t connectionTypeCode(const XCWString& name);

// The name of a connection code; any other code throws code 3 with
// "Connection type not supported!".
XCWString connectionTypeName(int32_t code);

// The value type of a variable of a JSON driver description, from its data
// type number (INT16 0, UINT16 1, INT32 2, UINT32 3, FLOAT32 4, INT64 5,
// UINT64 6, BOOL 7) and its scale factor: the signed types give INT 0x1005,
// the unsigned ones UINT 0x1006, FLOAT32 DOUBLE 0x1008 and BOOL BYTE 0x1003;
// a factor below 1.0 gives DOUBLE for every type but BOOL. A data type
// outside 0 to 7 throws code 0 without message.
int32_t valueTypeOfJsonVariable(int32_t dataType, double factor);

// The n-th Modbus block of the record, counted from 0 in list order. A
// position outside the list throws code 1 with
// "Index <n> is out of bounds!". The caller owns the record while it polls.
const DriverConfigModbusBlock& listElementAt(const DriverConfigRecord& record, int32_t n);
