#pragma once

class XCDriver;

// The driver factories: a driver type name (the "driver" text of a
// configuration element) in, a new, unconfigured driver of the type's class
// out. The caller runs loadConfig on it and owns it.
//
// Each factory answers from the registration of the type name, compared
// exactly (case included). Types of models that are known but have no driver give null,
// like names outside the table; the factory then logs why. A type whose
// model class is not in this build is created by the function registered
// for its name in the DriverFactoryMap, when there is one. A model class that
// this build does not contain yet answers null the same way, and its creation
// logs at level INFO which class is missing.

// Devices below a line or container ("childDevices"). Null logs "Child
// driver '<type>' not supported!" at level ALERT; without report it logs
// nothing, for a caller that names the device itself (missingDriverReason
// says why there is no driver).
XCDriver* createDeviceDriver(const wchar_t* type, bool report = true);

// Why the factories make no driver of the type: "no model of this build has
// that name" when no registration names it, else "the model has no driver
// in this build".
const char* missingDriverReason(const wchar_t* type);

// Whether a registration names the type (it may still have no driver).
bool isRegisteredModel(const wchar_t* type);

// Drivers at the first level of the communication tree. A type whose
// catalogue entry is missing or not first-level gives null at once, and with
// report logs "Driver '<type>' is not a first level driver (can't be
// father)!" at level ERR; any other null logs "Parent driver '<type>' not
// supported!" at level ALERT.
XCDriver* createOtherDriver(const wchar_t* type, bool report);
