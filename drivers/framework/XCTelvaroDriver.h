#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "model/config/DriverConfigConnection.h"
#include "foundation/text/XCStringT.h"

// The catalogue record of one driver type: its token, model number,
// category, display name, the views the client may offer for it, whether it
// may stand at the first level of the communication tree, its three icons,
// the child types it accepts with their maximum counts and, for types
// described by a JSON description, the driver id, connections and channels.
//
// Every text setter keeps its own copy. Records are filled at start-up and
// only read afterwards; they are never copied.
class XCTelvaroDriver {
public:
    // Child driver-type code -> maximum number of such children.
    typedef std::map<int32_t, int32_t> AllowedDriverMap;
    typedef std::vector<DriverConfigConnection> ConnectionList;
    typedef std::vector<int32_t> ChannelList;

    // The defaults: empty texts, driver id and model number -1, false
    // flags, the "SYSTEM-null" icons, no children, connections or channels.
    XCTelvaroDriver();
    virtual ~XCTelvaroDriver();
    XCTelvaroDriver(const XCTelvaroDriver&) = delete;
    XCTelvaroDriver& operator=(const XCTelvaroDriver&) = delete;

    const XCWString& getType() const { return m_type; }
    void setType(const XCWString& type) { m_type = type; }

    int32_t getDriverId() const { return m_driverId; }
    void setDriverId(int32_t id) { m_driverId = id; }

    int32_t getModelCode() const { return m_modelCode; }
    void setModelCode(int32_t code) { m_modelCode = code; }

    const XCWString& getFamily() const { return m_family; }
    void setFamily(const XCWString& family) { m_family = family; }

    const XCWString& getDisplayName() const { return m_displayName; }
    void setDisplayName(const XCWString& name) { m_displayName = name; }

    bool hasAnalogView() const { return m_hasAnalogView; }
    void setAnalogView(bool on) { m_hasAnalogView = on; }
    bool hasTextView() const { return m_hasTextView; }
    void setTextView(bool on) { m_hasTextView = on; }
    bool hasAdvancedView() const { return m_hasAdvancedView; }
    void setAdvancedView(bool on) { m_hasAdvancedView = on; }
    bool hasHTML5MonitorView() const { return m_hasHTML5MonitorView; }
    void setHTML5MonitorView(bool on) { m_hasHTML5MonitorView = on; }

    bool isFirstLevel() const { return m_firstLevel; }
    // Only ever sets the flag: a type once first-level stays so.
    void setFirstLevel() { m_firstLevel = true; }

    const XCWString& getImageLittle() const { return m_imageLittle; }
    void setImageLittle(const XCWString& name) { m_imageLittle = name; }
    const XCWString& getImageMedium() const { return m_imageMedium; }
    void setImageMedium(const XCWString& name) { m_imageMedium = name; }
    const XCWString& getImageLarge() const { return m_imageLarge; }
    void setImageLarge(const XCWString& name) { m_imageLarge = name; }

    const AllowedDriverMap& getAllowedDrivers() const { return m_allowedDrivers; }
    // Adds the child code, or gives a code already present the new maximum.
    void setAllowedDriver(int32_t code, int32_t maximum) { m_allowedDrivers[code] = maximum; }

    const ConnectionList& getConnections() const { return m_connections; }
    void setConnections(const ConnectionList& connections) { m_connections = connections; }

    const ChannelList& getCommunicationChannels() const { return m_communicationChannels; }
    void setCommunicationChannels(const ChannelList& channels) { m_communicationChannels = channels; }

private:
    XCWString m_type;
    int32_t m_driverId;
    int32_t m_modelCode;
    XCWString m_family;
    XCWString m_displayName;
    bool m_hasAnalogView;
    bool m_hasTextView;
    bool m_hasAdvancedView;
    bool m_hasHTML5MonitorView;
    bool m_firstLevel;
    XCWString m_imageLittle;
    XCWString m_imageMedium;
    XCWString m_imageLarge;
    AllowedDriverMap m_allowedDrivers;
    ConnectionList m_connections;
    ChannelList m_communicationChannels;
};
