#pragma once

#include "events/system/SystemEvent.h"

// FIRMWARE_UPDATE: PUT system services "firmware.upgrade" (after launching the update) and
// "firmware.deploy" (after the update command ended with status 0).
class SystemEventFirmwareUpdate : public SystemEvent {
public:
    SystemEventFirmwareUpdate() : SystemEvent(27, L"FIRMWARE_UPDATE") {}
    ~SystemEventFirmwareUpdate() override = default;
};
