#pragma once

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XmlDocument;
class XmlNode;

// What the drivers read of the program's set-up: the folders, the product
// variant, the parking settings, the display names of the driver types and
// the device elements of the loaded application. The engine's setup object
// implements it and fills it from the engine and program files; drivers reach
// it with getInstance, which is null while no setup object exists.
class DriverSettings : public XCInstancePointer<DriverSettings> {
public:
    // Settings of the parking variant's events and occupancy filter.
    struct ParkingSettings {
        bool errorPresent = false;
        XCWString errorDescription;
        bool errorNotify = false;
        bool errorRecord = false;
        int errorDelay = 0;
        bool timePresent = false;
        XCWString timeDescription;
        bool timeNotify = false;
        bool timeRecord = false;
        int timeSeconds = 0;
        bool stealPresent = false;
        XCWString stealDescription;
        bool stealRecord = false;
        bool stealNotify = false;
        bool stealScreen = false;
        bool reservePresent = false;
        bool reserveRecord = false;
        int discardOccupLowerThan = -1;
    };

    // Folders; each ends with a separator. Copies: a reload of the
    // engine file may set them again while poll and request threads read
    // them.
    virtual XCWString getCfgPath() const = 0;
    virtual XCWString getDataPath() const = 0;
    // 1 in the parking variant, else 0.
    virtual int isParkingProduct() const = 0;
    // The local variant (loop-back HTTP only).
    virtual bool isLocalProduct() const = 0;
    // A copy, for the same reason.
    virtual ParkingSettings getParkingSettings() const = 0;
    virtual void setParkingSettings(const ParkingSettings& settings) = 0;
    // The name a driver type's name is shown by, in the box's language where
    // the program file names the type by a text id.
    virtual XCWString getDriverDisplayNameByType(const XCWString& name) const = 0;
    // The program file's name of the type as it is written (a text id stays
    // a text id), the same in every language; here, the display name.
    virtual XCWString getDriverNameAsWrittenByType(const XCWString& name) const {
        return getDriverDisplayNameByType(name);
    }
    // The start of every lamp calendar's file name: the calendar owner
    // type's name as written and " Calendar\" (the backslash belongs to the
    // file name). A calendar is found by it whatever the box's language.
    XCWString calendarFilePrefix() const;
    // A copy of the device element of the loaded application with this id
    // (or, failing that, this name) as the root of `out`, for any thread
    // (poll, request, or the one that reloads the application): drivers'
    // threads and requests may edit the application and a reload may
    // replace it meanwhile, so the element is copied under the
    // application's shared hold. False (out emptied) without an
    // application or such a device. Here: a copy of findDeviceNode's
    // element, for settings whose application nothing edits or replaces.
    virtual bool copyDeviceNode(const XCWString& idOrName, XmlDocument& out) const;

    // The switches of the baud search for 4800, 9600, 19200, 38400, 57600
    // and 115200 bit/s (index 0 to 5): true with `enabled` filled, false
    // when the program keeps no such switches (a driver then tries its own
    // list of speeds).
    enum { kBaudSearchSpeeds = 6 };
    virtual bool getBaudSearchSpeeds(bool (&enabled)[kBaudSearchSpeeds]) const {
        (void)enabled;
        return false;
    }

protected:
    DriverSettings() : XCInstancePointer<DriverSettings>(this) {}
    virtual ~DriverSettings() = default;

    // The device element the default copyDeviceNode copies; null here.
    // Settings over an application that others edit override
    // copyDeviceNode instead.
    virtual const XmlNode* findDeviceNode(const XCWString& idOrName) const {
        (void)idOrName;
        return nullptr;
    }
};
