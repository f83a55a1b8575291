#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverLayout.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/ApplicationGenericModbusLayout.h"
#include "views/generic/GenericModbusTextViewInterfaces.h"

class XCDriverLayoutMetrics;

// The boxes and rows of the grouped Generic Modbus text view: the caption
// data of a family, the boxes of digital variables, the rows of a family
// group for one type cut into boxes of at most the layout's rows per box,
// and the widgets and layout of one row (a name of 36 % and four value
// columns of 16 %).
//
// Widgets and layouts in flight are held by unique_ptr until a layout takes
// them, so that a failure raised half way (a service throwing) frees what
// was built.
namespace XCUsrGMODBUS {

using Application::GenericModbus::FamilyPhaseVariables;
using Application::GenericModbus::IApplicationGenericModbus;
using Application::GenericModbus::IApplicationGenericModbusLayout;
using Domain::GenericModbus::VariableModbus;
using Domain::GenericModbus::VariableModbusFamily;
using Domain::GenericModbus::VariableModbusFamilyGroup;

typedef std::vector<VariableModbus*> VariableModbusList;

// The caption data of one row: its phase columns (first to last), its name
// texts and whether the family can be shown at all.
struct FamilyVariableData {
    int firstKind = 0;
    int lastKind = 0;
    int reserved = 0;
    std::vector<XCDriverControl::XCText> texts;
    bool valid = false;
    XCWString name;
};

class IFamilyToVariableDataTranslator {
public:
    virtual FamilyVariableData translate(const VariableModbusFamily& family) = 0;
    virtual FamilyVariableData translate(const VariableModbusFamily& family, int order) = 0;

protected:
    ~IFamilyToVariableDataTranslator() = default;
};

// Columns 0 to 3, the family's text and, with an order number (not -1),
// " <order>". Invalid only when the family has neither name nor group.
class FamilyToVariableDataTranslator : public IFamilyToVariableDataTranslator {
public:
    FamilyVariableData translate(const VariableModbusFamily& family) override;
    FamilyVariableData translate(const VariableModbusFamily& family, int order) override;
};

// One binary variable of a digital tab: the family its metadata names, its
// numeric flag and its record.
struct DigitalRowEntry {
    XCWString family;
    bool numeric = false;
    VariableRecord record;
};
typedef std::vector<DigitalRowEntry> DigitalRowEntryList;

class ITextViewDigitalVariablesBoxCreator {
public:
    virtual XCDriverControl* createFamilyBox(const XCWString& caption, const VariableModbusFamily& family,
                                             const DigitalRowEntryList& entries) = 0;
    virtual XCDriverControl* createBox(const XCWString& caption, const DigitalRowEntryList& entries) = 0;

protected:
    ~ITextViewDigitalVariablesBoxCreator() = default;
};

// A captioned box of the binary pages (the legacy view's page rules) of the
// entries of one family (names compared exactly), or of all entries. Null
// when no entry is kept.
class TextViewDigitalVariablesBoxCreator : public ITextViewDigitalVariablesBoxCreator {
public:
    explicit TextViewDigitalVariablesBoxCreator(ITextViewXmlDigitalVariablesCreator& digital)
        : digital(digital) {}
    XCDriverControl* createFamilyBox(const XCWString& caption, const VariableModbusFamily& family,
                                     const DigitalRowEntryList& entries) override;
    XCDriverControl* createBox(const XCWString& caption, const DigitalRowEntryList& entries) override;

private:
    XCDriverControl* boxOf(const XCWString& caption, VariableRecordList& records);

    ITextViewXmlDigitalVariablesCreator& digital;
};

// The widgets of one row, held until the row is laid out.
struct VariableRowControls {
    std::unique_ptr<XCDriverControl> label;
    // One per column, null for a column without variable.
    std::vector<std::unique_ptr<XCDriverControl>> values;
    std::vector<std::unique_ptr<XCDriverControl>> forces;
    std::vector<int> weights;
    FamilyPhaseVariables variables;
};

// One laid-out row: its layout, the value widgets in it (owned by the
// layout) and its variables.
struct FamilyGroupRow {
    std::unique_ptr<XCDriverLayout> layout;
    std::vector<XCDriverControl*> values;
    FamilyPhaseVariables variables;
};

struct FamilyGroupRowsBox {
    XCWString caption;
    std::vector<FamilyGroupRow> rows;
};

// The selection-type set of the "0"/"1" text (first character the highest
// bit); any other character throws std::invalid_argument.
SelectionTypeSet selectionTypesFromText(const XCString& text);

// The widgets of rows: variable ids "device.variable", value and force
// widgets, the name label with its unit suffix.
class VariableRowContext {
public:
    VariableRowContext(const XCWString& deviceName, IApplicationGenericModbus& application)
        : deviceName(deviceName), application(application) {}
    VariableRowControls createVariableRow(int first, int last,
                                          const std::vector<XCDriverControl::XCText>& texts,
                                          const FamilyPhaseVariables& variables);
    // Column 0: L1, or the value without phase; 1 to 3: L2, L3, III.
    static VariableModbus* selectPhaseVariable(int column, const FamilyPhaseVariables& variables);

private:
    XCWString deviceName;
    IApplicationGenericModbus& application;
};

// One row per family of the group that has variables of the type.
class FamilyRowsCreator {
public:
    FamilyRowsCreator(const XCWString& deviceName, IFamilyToVariableDataTranslator& translator,
                      IApplicationGenericModbus& application, IApplicationGenericModbusLayout& layout)
        : deviceName(deviceName), translator(translator), application(application), layout(layout) {}
    std::vector<VariableRowControls> createRows(const VariableModbusFamilyGroup& group, const XCWString& type,
                                                const VariableModbusList& variables);

private:
    XCWString deviceName;
    IFamilyToVariableDataTranslator& translator;
    IApplicationGenericModbus& application;
    IApplicationGenericModbusLayout& layout;
};

// One row per order number 1..N of the group's first family (N the highest
// order among the variables) that has variables of the type.
class IndexedFamilyRowsCreator {
public:
    IndexedFamilyRowsCreator(const XCWString& deviceName, IFamilyToVariableDataTranslator& translator,
                             IApplicationGenericModbus& application, IApplicationGenericModbusLayout& layout)
        : deviceName(deviceName), translator(translator), application(application), layout(layout) {}
    std::vector<VariableRowControls> createRows(const VariableModbusFamilyGroup& group, const XCWString& type,
                                                const VariableModbusList& variables);

private:
    XCWString deviceName;
    IFamilyToVariableDataTranslator& translator;
    IApplicationGenericModbus& application;
    IApplicationGenericModbusLayout& layout;
};

// margin, name label, then per column a separator and the value (beside its
// force button when it has one), margin.
class VariableRowLayoutCreator {
public:
    // Takes the row's widgets; values receives the value widgets placed.
    std::unique_ptr<XCDriverLayout> create(VariableRowControls& row, const XCDriverLayoutMetrics* metrics,
                                           std::vector<XCDriverControl*>& values);
};

class IFamilyGroupVariablesBoxLayoutCreator {
public:
    virtual std::vector<FamilyGroupRowsBox> create(const VariableModbusFamilyGroup& group,
                                                   const XCWString& type, const VariableModbusList& variables,
                                                   const XCDriverLayoutMetrics* metrics) = 0;

protected:
    ~IFamilyGroupVariablesBoxLayoutCreator() = default;
};

// The rows of one family group and type, cut into boxes of at most the
// layout's rows per box, each captioned with the group's text.
class TextViewFamilyGroupVariablesBoxLayoutCreator : public IFamilyGroupVariablesBoxLayoutCreator {
public:
    TextViewFamilyGroupVariablesBoxLayoutCreator(const XCWString& deviceName,
                                                 IFamilyToVariableDataTranslator& translator,
                                                 IApplicationGenericModbus& application,
                                                 IApplicationGenericModbusLayout& layout)
        : deviceName(deviceName), translator(translator), application(application), layout(layout) {}
    std::vector<FamilyGroupRowsBox> create(const VariableModbusFamilyGroup& group, const XCWString& type,
                                           const VariableModbusList& variables,
                                           const XCDriverLayoutMetrics* metrics) override;

private:
    XCWString deviceName;
    IFamilyToVariableDataTranslator& translator;
    IApplicationGenericModbus& application;
    IApplicationGenericModbusLayout& layout;
};

// A built box and whether every row of it has a value without phase.
struct VariablesBox {
    std::unique_ptr<XCDriverControl> box;
    bool phaseless = true;
};

class ITextViewVariablesBoxCreator {
public:
    virtual std::vector<VariablesBox> createBoxes(const VariableModbusFamilyGroup& group,
                                                  const XCWString& type,
                                                  const VariableModbusList& variables) = 0;

protected:
    ~ITextViewVariablesBoxCreator() = default;
};

// The boxes of one family group for one type, with the view's limit zones
// on their values.
class TextViewVariablesBoxCreator : public ITextViewVariablesBoxCreator {
public:
    TextViewVariablesBoxCreator(IFamilyGroupVariablesBoxLayoutCreator& boxLayout,
                                ITextViewXmlCreator& creator)
        : boxLayout(boxLayout), creator(creator) {}
    std::vector<VariablesBox> createBoxes(const VariableModbusFamilyGroup& group, const XCWString& type,
                                          const VariableModbusList& variables) override;

private:
    IFamilyGroupVariablesBoxLayoutCreator& boxLayout;
    ITextViewXmlCreator& creator;
};

} // namespace XCUsrGMODBUS
