/*
 * Supplies driver tests with settings held in memory, a ready box and short ways to read and force
 * its variables. A test builds the application text, often with gojosBoxElement, gives it to
 * GojosSettings and passes that object's document to loadGojosBox.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

// The set-up the box reads: its own element in an application document the
// test writes, and a data folder.
class GojosSettings : public DriverSettings {
public:
    explicit GojosSettings(const std::string& application, const std::wstring& dataPath = L"/data/")
        : m_data(dataPath.c_str()) {
        m_document.parse(application.c_str());
    }
    XCWString getCfgPath() const override { return m_data; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString& idOrName) const override {
        const XmlNode* root = m_document.getRoot();
        if (!root)
            return nullptr;
        // Only the id of the root's direct children is compared: "B1" finds the box, "BOX" gives
        // null. The node stays owned by the document.
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            XCWString id;
            (*it)->getChildText(id, L"id", L"");
            if (id == idOrName)
                return *it;
        }
        return nullptr;
    }
    XmlDocument& document() { return m_document; }

private:
    XmlDocument m_document;
    XCWString m_data;
    ParkingSettings m_parking;
};

// The box element "BOX" (id "B1") with the given inner elements.
inline std::string gojosBoxElement(const std::string& inner) {
    return "<device><id>B1</id><name>BOX</name><driver>GOJOSEMBEDDED</driver><stNum>7</stNum>" + inner +
           "</device>";
}

// A box loaded from the first device element of the document.
inline std::unique_ptr<XCDriverEmbeddedDeviceGOJOS> loadGojosBox(XmlDocument& application) {
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOS> box(new XCDriverEmbeddedDeviceGOJOS(0));
    // The document must have parsed and its root must have a child, since both are used here
    // without a check.
    const XmlNode* element = *application.getRoot()->childrenBegin();
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns one.
    EXPECT_EQ(1, box->loadConfig(element));
    return box;
}

// Returns -1 when the name is unknown and -2 when the value cannot be read or is not a double, so
// a failed comparison shows which step went wrong.
inline double gojosValue(XCDriver& driver, const wchar_t* name) {
    XCDriver::VariableHandle handle = 0;
    if (!driver.getVariableHandle(name, handle))
        return -1.0;
    XCValue value;
    if (!driver.getVariableValueByHandle(handle, value) || value.getType() != XCValue::TypeDouble)
        return -2.0;
    return value.getDouble();
}

inline bool gojosForce(XCDriver& driver, const wchar_t* name, double value) {
    XCDriver::VariableHandle handle = 0;
    // An unknown name ends the expression early, so the force call never runs with the initial
    // handle 0.
    return driver.getVariableHandle(name, handle) && driver.forceVariableDouble(handle, value);
}
