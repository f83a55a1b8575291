#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The small fixed vocabularies that drivers, lines and the JSON driver
// descriptions share. Names are case-sensitive and compared byte by byte.
//
// Communication channel types (the kind of line over which a driver type
// can be reached): 0 "UDP", 1 "TCP", 2 "TCPGEPED", 3 "RS", 4 "GSM",
// 5 "ModbusTCP", 6 "GUDP", 7 "GTCP", 8 "GMBTCP", 9 "VIRTUAL".
// Connection types of JSON-described drivers: 0 "RS", 1 "LINE". The two
// vocabularies are separate: "RS" is channel 3 and connection 0.
//
// Every failure throws Domain::CoreExceptionNS::CoreException and changes
// nothing; the tables are built once, on first use, and read-only after.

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

enum ConnectionType : int32_t {
    ConnectionRS = 0,
    ConnectionLINE = 1
};

// Code 3, "Communication channel type '<name>' not supported!" for a name
// outside the table.
int32_t channelTypeCode(const XCString& name);
// Code 3, "Communication channel type not supported!" for a code outside
// the table.
XCString channelTypeName(int32_t code);

// Code 3, "Connection type '<name>' not supported!".
int32_t connectionTypeCode(const XCString& name);
// Code 3, "Connection type not supported!".
XCString connectionTypeName(int32_t code);

// The value type of a variable of a JSON driver description, from its data
// type number (INT16 0, UINT16 1, INT32 2, UINT32 3, FLOAT32 4, INT64 5,
// UINT64 6, BOOL 7) and its scale factor: the signed types give INT 0x1005,
// the unsigned ones UINT 0x1006, FLOAT32 DOUBLE 0x1008 and BOOL BYTE 0x1003;
// a factor below 1.0 gives DOUBLE for every type but BOOL. A data type
// outside 0 to 7 throws CoreException code 0 without message.
int32_t valueTypeOfJsonVariable(int32_t dataType, double factor);
