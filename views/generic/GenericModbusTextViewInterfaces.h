#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"

class XCDriver;
class XCDriverControl;
class XCDriverLayout;
class XCDriverLayoutMetrics;

// What the builders of the grouped Generic Modbus text view (tabs, boxes and
// rows) reach of the view creator, and the collection of the device's Modbus
// variables they all work on.
namespace XCUsrGMODBUS {

// The information record of one variable of the view (its VariableInfo with
// its own copies of the name and description, its display text and its id).
typedef XCViewXmlCreatorGMODBUSLegacy::Record VariableRecord;
typedef std::vector<VariableRecord> VariableRecordList;

class ITextViewXmlCreator {
public:
    virtual const XCDriverLayoutMetrics* getLayoutMetrics() = 0;
    // The view set-up's maximum and minimum limits of the variable (as
    // percentages of its nominal value) as zones of the widgets.
    virtual int applyLimits(std::vector<XCDriverControl*>& widgets, const XCWString& variableName) = 0;
    // A weighted vertical column; takes the widgets.
    virtual XCDriverLayout* buildWeightedColumn(std::vector<XCDriverControl*>& items,
                                                const std::vector<int>& weights, int gapSize) = 0;
    // A captioned box of stacked layouts; takes the layouts. Null for none.
    virtual XCDriverControl* buildLayoutsBox(const wchar_t* caption, std::vector<XCDriverLayout*>& layouts,
                                             bool hasLeadingShare, int leadingShare, bool enabled) = 0;

protected:
    ~ITextViewXmlCreator() = default;
};

class ITextViewXmlNumericVariablesCreator {
public:
    // The sorted, paged numeric value rows of the records; null for none.
    virtual XCDriverLayout* buildNumericVariables(VariableRecordList& records) = 0;

protected:
    ~ITextViewXmlNumericVariablesCreator() = default;
};

class ITextViewXmlDigitalVariablesCreator {
public:
    // The sorted, paged binary value rows of the records; null for none.
    virtual XCDriverLayout* buildDigitalVariables(VariableRecordList& records) = 0;

protected:
    ~ITextViewXmlDigitalVariablesCreator() = default;
};

// The device's Modbus variables meant for the SCADA screens, in code order:
// their records, numeric and binary apart, and one VariableModbus each
// (owned by the collection).
class GenericModbusVariableCollection {
public:
    GenericModbusVariableCollection() = default;
    GenericModbusVariableCollection(const GenericModbusVariableCollection&) = delete;
    GenericModbusVariableCollection& operator=(const GenericModbusVariableCollection&) = delete;
    ~GenericModbusVariableCollection();

    // A Modbus variable lacked the SCADA flag and was left out.
    bool lacksScadaFlag = false;
    // A collected variable has metadata the validator accepts.
    bool hasValidatedMetadata = false;
    VariableRecordList numericRecords;
    VariableRecordList digitalRecords;
    std::vector<Domain::GenericModbus::VariableModbus*> variables;
};

// Fills the empty collection from the driver (nothing for a null driver).
// Variables without a handle or information are left out.
void collectGenericModbusVariables(Application::GenericModbus::IMetadataValidator& validator,
                                   XCDriver* driver, GenericModbusVariableCollection& out);

// The 34 property-flag bits as "0"/"1", bit 33 first.
XCString flagsText(const XCVSFlagSet& flags);

} // namespace XCUsrGMODBUS
