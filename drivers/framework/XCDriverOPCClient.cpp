/*
 * Allocates a fresh variable table and hands it to the device base.
 */
#include "drivers/framework/XCDriverOPCClient.h"

XCDriverOPCClient::XCDriverOPCClient() : XCDriverDevice(new XCDriverVars()) {}

XCDriverOPCClient::~XCDriverOPCClient() = default;
