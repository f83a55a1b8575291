/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsOPCClient table.
 */
#include "model/tables/XCDriverVarsOPCClient.h"

XCDriverVarsOPCClient::XCDriverVarsOPCClient() = default;

XCDriverVarsOPCClient::~XCDriverVarsOPCClient() = default;
