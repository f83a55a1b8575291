#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCTimeSpan.h"

class XCDriverVirtualCalculatedVariables;
class XCVSVariable;
class XCVirtualVariableCalculated;
class XmlNode;

// Reads a calculated-variables group's element ("variablesGroup" of
// "default.xcal", or the one a zone writes) into the group: its id, name,
// description and saving, then one variable and formula per child of
// "variables" that has a name.
class CalculatedGroupConfig {
public:
    explicit CalculatedGroupConfig(XCDriverVirtualCalculatedVariables& group);

    // False without "variables", or when the id or the name could lead out
    // of the configuration or the data folder.
    bool load(const XmlNode* element);

private:
    // What one "variable" element says of its kind.
    struct VariableSettings {
        XCWString name;
        XCWString title;
        XCWString formula;
        bool text = false;
        bool counter = false;
        bool forced = false;
        int32_t sampleMode = 0;
        bool incremental = false;
        bool remember = false;
        bool evaluateEmpty = true;
        XCWString emptyValue;
    };

    // The id, name, description, saving and period; false (logged) for an
    // id or a name that could lead out of its folder.
    bool readGroup(const XmlNode& element);
    // The saving period of "savePeriod" (minutes): 15 minutes when it is
    // out of range (logged).
    XCTimeSpan readSavePeriod(const XmlNode& element, const XCWString& driverName) const;
    // Adds the variable of an element with the code; false when it has no
    // name or its variable cannot be inserted.
    bool addVariable(const XmlNode& item, uint32_t code);
    static VariableSettings readVariableSettings(const XmlNode& item);
    XCVSVariable* createVariable(const XmlNode& item, const VariableSettings& settings, uint32_t code) const;
    // A text's value, or a forced variable's first value from its formula.
    void setFirstValue(const VariableSettings& settings, XCVSVariable& variable) const;
    // Names an empty-value formula that cannot work.
    void checkEmptyValue(const VariableSettings& settings, const XCVSVariable& variable) const;
    // The discriminator gate of the element's "discriminator" setting.
    void readGate(const XmlNode& item, const VariableSettings& settings,
                  XCVirtualVariableCalculated& calculated, const XCVSVariable& variable) const;

    XCDriverVirtualCalculatedVariables& m_group;
};
