/*
 * Splits the making of the grouped text view into small creators that pass finished pieces upward:
 * boxes are gathered into layouts, layouts into tab contents, and the contents into one tab
 * control. TextViewTabsCreator is the entry point and owns one creator for each source of tabs:
 * metadata, numeric variables without metadata, and digital variables. Layouts and boxes travel as
 * unique_ptr, so at each step exactly one holder owns them and handing one on empties the place it
 * came from. The creators keep plain references to their collaborators, so whoever wires them
 * together must keep those collaborators alive until the layout is built.
 */
#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverLayout.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/ApplicationGenericModbusLayout.h"
#include "views/generic/GenericModbusTextViewBoxes.h"
#include "views/generic/GenericModbusTextViewInterfaces.h"

class XCDriver;
class XCDriverControlTab;

// The tab control of the grouped Generic Modbus text view and the contents
// of its tabs: the type tabs, the family-group tabs (a nested tab per type),
// the tab of numeric variables without metadata and the digital tabs, in
// this order whatever their priorities.
namespace XCUsrGMODBUS {

using Application::GenericModbus::FamilyGroupTabDescription;
using Application::GenericModbus::IDigitalVariablesMetadata;
using Application::GenericModbus::IDigitalVariablesTabLayout;
using Application::GenericModbus::IMetadataValidator;
using Application::GenericModbus::INumericalVariablesTabLayout;
using Application::GenericModbus::INumericalVariablesWithoutMetadata;
using Application::GenericModbus::TabDescription;
using Application::GenericModbus::TypeTabDescription;
using Domain::GenericModbus::VariableModbusType;

// The order of this list matters: boxes and tabs built from it follow the order of its elements or
// of the description that picks from it.
typedef std::vector<VariableModbusFamilyGroup> FamilyGroupList;

// One tab: its description (caption and icon are used) and its content.
struct TextViewTabContent {
    TabDescription description;
    // Owned here until the tab control takes it, so a tab that is dropped earlier frees its
    // content. The unique_ptr also makes the struct move-only: a TextViewTabContentList can be
    // moved or passed by reference, but not copied.
    std::unique_ptr<XCDriverLayout> layout;
};
typedef std::vector<TextViewTabContent> TextViewTabContentList;

// The tab widget of the contents, one sheet each (takes the layouts).
class TextViewTabControlCreator {
public:
    // The list comes in by non-const reference because the layouts are moved out of it. Afterwards
    // its entries still have their descriptions but no content, so the same list cannot feed a
    // second control.
    XCDriverControlTab* create(TextViewTabContentList& contents);
};

// ----------------------------------------------------- type contents

// The content of one type over family groups: their boxes in one column, or
// dealt alternately into two columns of 50 %, under a phase header when a
// row of a box has phases.
class TextViewTypeContentCreator {
public:
    // Only references are stored, so both arguments have to outlive this object.
    TextViewTypeContentCreator(ITextViewVariablesBoxCreator& boxes, ITextViewXmlCreator& creator)
        : boxes(boxes), creator(creator) {}
    // Works in two steps: collectBoxes gathers the boxes and learns whether phases occur, then
    // createBoxesLayout arranges them with that answer as its header flag. With five boxes dealt
    // alternately, the first column gets boxes 1, 3 and 5 and the second gets 2 and 4; a single
    // box stays in one column.
    std::unique_ptr<XCDriverLayout> createContent(const XCWString& typeName, const FamilyGroupList& groups,
                                                  const VariableModbusList& variables);

private:
    // The boxes of the groups that have the type, in order; allPhaseless
    // tells whether no row of them has phases.
    std::vector<VariablesBox> collectBoxes(const XCWString& typeName, const FamilyGroupList& groups,
                                           const VariableModbusList& variables, bool& allPhaseless);
    // One box: one column; more: two columns of 50 %.
    std::unique_ptr<XCDriverLayout> createBoxesLayout(std::vector<VariablesBox>& boxes, bool header);
    // The header flag is handed down to the column, so in the two-column form the phase captions
    // can stand above the boxes of each column and not just above the first.
    std::unique_ptr<XCDriverLayout> createBoxesColumn(std::vector<VariablesBox>& column, bool header);
    // Gives a new layout on each call. A layout has a single owner, so two columns that both show
    // the header need two separate ones.
    std::unique_ptr<XCDriverLayout> createPhasesHeader();

    ITextViewVariablesBoxCreator& boxes;
    ITextViewXmlCreator& creator;
};

// Holds the collaborators that the type tabs and the family-group tabs both need, along with the
// group filter they share. It has no virtual destructor, so a derived creator must be destroyed
// through its own type, as the owning members of TextViewTabContentCreator do.
class TextViewTabContentCreatorBase {
public:
    TextViewTabContentCreatorBase(ITextViewVariablesBoxCreator& boxes, IApplicationGenericModbus& application,
                                  IApplicationGenericModbusLayout& layout, ITextViewXmlCreator& creator)
        : boxes(boxes), application(application), layout(layout), creator(creator) {}
    // The groups the description names, in their order.
    static FamilyGroupList filterFamilyGroups(const FamilyGroupList& groups,
                                              const TabDescription& description);

protected:
    // Protected so that the derived creators can use these references directly; none of the four
    // is owned.
    ITextViewVariablesBoxCreator& boxes;
    IApplicationGenericModbus& application;
    IApplicationGenericModbusLayout& layout;
    ITextViewXmlCreator& creator;
};

// Interface for the content of a tab that stands for one type. The description picks the type and
// names groups, while groups and variables are the lists to choose from.
class ITextViewTypeTabContentCreator {
public:
    virtual std::unique_ptr<XCDriverLayout> createTabContent(const TypeTabDescription& description,
                                                             const FamilyGroupList& groups,
                                                             const VariableModbusList& variables) = 0;

protected:
    // Protected and non-virtual: code that holds only this interface cannot delete the object, so
    // ownership has to stay with a holder of the concrete class.
    ~ITextViewTypeTabContentCreator() = default;
};

// Counterpart for a tab that stands for family groups. Here the types vary inside the tab, which
// is why its implementation may need a nested tab control.
class ITextViewFamilyGroupTabContentCreator {
public:
    virtual std::unique_ptr<XCDriverLayout> createTabContent(const FamilyGroupTabDescription& description,
                                                             const FamilyGroupList& groups,
                                                             const VariableModbusList& variables) = 0;

protected:
    ~ITextViewFamilyGroupTabContentCreator() = default;
};

// The inherited constructor takes the four collaborators of the base unchanged, so a new
// collaborator is added in the base and reaches both creators. Being final, it can be owned by its
// exact type without a virtual destructor.
class TextViewTypeTabContentCreator final : public TextViewTabContentCreatorBase,
                                            public ITextViewTypeTabContentCreator {
public:
    using TextViewTabContentCreatorBase::TextViewTabContentCreatorBase;
    // The type is fixed by the description and the groups vary, so a single content is enough and
    // no nested tabs are needed.
    std::unique_ptr<XCDriverLayout> createTabContent(const TypeTabDescription& description,
                                                     const FamilyGroupList& groups,
                                                     const VariableModbusList& variables) override;
};

// Builds one content per type first and only then chooses the outer form, because the choice
// depends on how many contents came out and whether they carry a type.
class TextViewFamilyGroupTabContentCreator final : public TextViewTabContentCreatorBase,
                                                   public ITextViewFamilyGroupTabContentCreator {
public:
    using TextViewTabContentCreatorBase::TextViewTabContentCreatorBase;
    std::unique_ptr<XCDriverLayout> createTabContent(const FamilyGroupTabDescription& description,
                                                     const FamilyGroupList& groups,
                                                     const VariableModbusList& variables) override;

private:
    // A type's name together with its finished content, kept side by side so that the name can
    // still caption the nested tab after all the contents are built. Move-only because of the
    // unique_ptr.
    struct TypeContent {
        XCWString typeName;
        std::unique_ptr<XCDriverLayout> content;
    };
    // Runs before either layout method; its result is what isSingleContentWithoutType examines.
    std::vector<TypeContent> createTypeContents(const FamilyGroupTabDescription& description,
                                                const FamilyGroupList& groups,
                                                const VariableModbusList& variables);
    // Chooses between the two methods below: a lone content without a type would gain nothing from
    // a nested tab, so it is laid out directly.
    bool isSingleContentWithoutType(const std::vector<TypeContent>& contents);
    // Takes the content by value, so the caller has to move it in and no longer owns it
    // afterwards.
    std::unique_ptr<XCDriverLayout> createSingleContentLayout(std::unique_ptr<XCDriverLayout> content);
    // Takes the list by non-const reference so that each content can be moved into its nested tab;
    // the entries must not be used for layout again.
    std::unique_ptr<XCDriverLayout> createTypesTabLayout(std::vector<TypeContent>& contents);
};

// Joins both kinds of metadata tab behind one interface, so TextViewMetadataTabsCreator needs no
// knowledge of the two creators that do the work.
class ITextViewTabContentCreator {
public:
    virtual std::unique_ptr<XCDriverLayout> createTypeTabContent(const TypeTabDescription& description,
                                                                 const FamilyGroupList& groups,
                                                                 const VariableModbusList& variables) = 0;
    virtual std::unique_ptr<XCDriverLayout>
    createFamilyGroupTabContent(const FamilyGroupTabDescription& description, const FamilyGroupList& groups,
                                const VariableModbusList& variables) = 0;

protected:
    ~ITextViewTabContentCreator() = default;
};

class TextViewTabContentCreator : public ITextViewTabContentCreator {
public:
    // The four references serve the two creators owned below, so they must stay valid as long as
    // this object is used.
    TextViewTabContentCreator(ITextViewVariablesBoxCreator& boxes, IApplicationGenericModbus& application,
                              IApplicationGenericModbusLayout& layout, ITextViewXmlCreator& creator);
    std::unique_ptr<XCDriverLayout> createTypeTabContent(const TypeTabDescription& description,
                                                         const FamilyGroupList& groups,
                                                         const VariableModbusList& variables) override;
    std::unique_ptr<XCDriverLayout> createFamilyGroupTabContent(const FamilyGroupTabDescription& description,
                                                                const FamilyGroupList& groups,
                                                                const VariableModbusList& variables) override;

private:
    // Held by concrete type, not by interface: the protected destructors of the interfaces would
    // not let a unique_ptr delete through them.
    std::unique_ptr<TextViewTypeTabContentCreator> typeCreator;
    std::unique_ptr<TextViewFamilyGroupTabContentCreator> familyGroupCreator;
};

// ----------------------------------------------------- digital tabs

// A digital family and the box of its variables.
struct DigitalFamilyBox {
    // A copy of the family travels with its box, because the choice of tab is made later, in
    // createTabContents, from the family's group.
    VariableModbusFamily family;
    std::unique_ptr<XCDriverControl> box;
};
typedef std::vector<DigitalFamilyBox> DigitalFamilyBoxList;

// The three calls form a sequence: the family boxes and the box of variables without metadata are
// made first, then createTabContents spreads them over tabs and takes them over.
class ITextViewTabDigitalContentCreator {
public:
    virtual DigitalFamilyBoxList createFamilyBoxes(const std::vector<VariableModbusFamily>& families,
                                                   const VariableModbusList& variables,
                                                   const VariableRecordList& records) = 0;
    virtual std::unique_ptr<XCDriverControl>
    createVariablesWithoutMetadataBox(const VariableModbusList& variables,
                                      const VariableRecordList& records) = 0;
    // Consumes its input: boxes are moved out of the list, and extraBox is passed by value, so it
    // belongs to the callee from the call on.
    virtual TextViewTabContentList createTabContents(DigitalFamilyBoxList& boxes,
                                                     std::unique_ptr<XCDriverControl> extraBox,
                                                     const FamilyGroupList& groups) = 0;

protected:
    ~ITextViewTabDigitalContentCreator() = default;
};

// One tab per digital family group (by group name), then the general tab
// of the families without group and the variables without metadata.
class TextViewTabDigitalContentCreator : public ITextViewTabDigitalContentCreator {
public:
    TextViewTabDigitalContentCreator(ITextViewDigitalVariablesBoxCreator& boxes,
                                     IApplicationGenericModbus& application, ITextViewXmlCreator& creator)
        : boxes(boxes), application(application), creator(creator) {}
    DigitalFamilyBoxList createFamilyBoxes(const std::vector<VariableModbusFamily>& families,
                                           const VariableModbusList& variables,
                                           const VariableRecordList& records) override;
    std::unique_ptr<XCDriverControl>
    createVariablesWithoutMetadataBox(const VariableModbusList& variables,
                                      const VariableRecordList& records) override;
    // Group tabs come before the general tab. Since a box has one owner, a family's box can end up
    // in one tab only: that of its group, or the general one.
    TextViewTabContentList createTabContents(DigitalFamilyBoxList& boxes,
                                             std::unique_ptr<XCDriverControl> extraBox,
                                             const FamilyGroupList& groups) override;

private:
    // Brings the variables and their records together as row entries, the form in which the box
    // creator receives digital rows.
    DigitalRowEntryList collectVariableRows(const VariableModbusList& variables,
                                            const VariableRecordList& records);
    // Appends to out, so it has to run before createGeneralTab for the general tab to come last.
    void createFamilyGroupTabs(DigitalFamilyBoxList& boxes, const FamilyGroupList& groups,
                               TextViewTabContentList& out);
    void createGeneralTab(DigitalFamilyBoxList& boxes, std::unique_ptr<XCDriverControl> extraBox,
                          TextViewTabContentList& out);
    // Decides whether a family's box is left for the general tab.
    bool isFamilyWithoutGroup(const VariableModbusFamily& family);
    // Searches only what it is given, being static. The result points into groups, so it is valid
    // only while that list exists and is not changed.
    static const VariableModbusFamilyGroup* findFamilyGroup(const FamilyGroupList& groups,
                                                            const XCWString& name);
    // Wraps finished controls into the layout a tab needs. The non-const reference allows the
    // boxes to be moved out of the vector.
    std::unique_ptr<XCDriverLayout> createTabContent(std::vector<std::unique_ptr<XCDriverControl>>& boxes);

    ITextViewDigitalVariablesBoxCreator& boxes;
    IApplicationGenericModbus& application;
    ITextViewXmlCreator& creator;
};

// ----------------------------------------------------- tab lists

class TextViewMetadataTabsCreator {
public:
    TextViewMetadataTabsCreator(IApplicationGenericModbus& application,
                                IApplicationGenericModbusLayout& layout, ITextViewTabContentCreator& contents)
        : application(application), layout(layout), contents(contents) {}
    // Both private steps append to the same list, so their call order is the tab order: type tabs
    // first, then family-group tabs.
    TextViewTabContentList createTabs(const std::vector<VariableModbusType>& types,
                                      const FamilyGroupList& groups, const VariableModbusList& variables);

private:
    void createTypeTabs(const std::vector<VariableModbusType>& types, const FamilyGroupList& groups,
                        const VariableModbusList& variables, TextViewTabContentList& out);
    void createFamilyGroupTabs(const FamilyGroupList& groups, const VariableModbusList& variables,
                               TextViewTabContentList& out);

    IApplicationGenericModbus& application;
    IApplicationGenericModbusLayout& layout;
    ITextViewTabContentCreator& contents;
};

// Makes at most one tab, so it reports success by a bool and an output argument instead of a list.
// A caller adds the tab only after true, since otherwise it has not been filled.
class TextViewNumericalVariablesTabCreator {
public:
    TextViewNumericalVariablesTabCreator(INumericalVariablesWithoutMetadata& application,
                                         INumericalVariablesTabLayout& layout,
                                         ITextViewXmlNumericVariablesCreator& numeric)
        : application(application), layout(layout), numeric(numeric) {}
    // True when it filled the tab.
    bool createTab(const VariableModbusList& variables, const VariableRecordList& records,
                   TextViewTabContent& tab);

private:
    INumericalVariablesWithoutMetadata& application;
    INumericalVariablesTabLayout& layout;
    ITextViewXmlNumericVariablesCreator& numeric;
};

// Turns families and variables into the digital tabs by way of the digital content interface. It
// sees only the digital part of the application interface, so it does not depend on the rules for
// numeric variables.
class TextViewDigitalVariablesTabsCreator {
public:
    TextViewDigitalVariablesTabsCreator(IDigitalVariablesMetadata& application,
                                        ITextViewTabDigitalContentCreator& contents)
        : application(application), contents(contents) {}
    TextViewTabContentList createTabs(const std::vector<VariableModbusFamily>& families,
                                      const FamilyGroupList& groups, const VariableModbusList& variables,
                                      const VariableRecordList& records);

private:
    IDigitalVariablesMetadata& application;
    ITextViewTabDigitalContentCreator& contents;
};

// The whole tab control of a device (never null).
class TextViewTabsCreator {
public:
    // The interfaces are shared out among the three tab creators owned below. One object may serve
    // as both creator and numeric, as the text view does by passing itself twice.
    TextViewTabsCreator(IApplicationGenericModbus& application, IMetadataValidator& validator,
                        IApplicationGenericModbusLayout& layout, ITextViewTabContentCreator& contents,
                        ITextViewTabDigitalContentCreator& digitalContents, ITextViewXmlCreator& creator,
                        ITextViewXmlNumericVariablesCreator& numeric);
    // The result can be released straight into a parent layout without a null check, which the
    // text view relies on. The caller owns it.
    std::unique_ptr<XCDriverLayout> createLayout(XCDriver* driver);
    TextViewTabContentList createTabContents(XCDriver* driver, GenericModbusVariableCollection& collection);

private:
    // Stands in when there is no tab to show, which keeps the promise that createLayout never
    // returns null.
    std::unique_ptr<XCDriverLayout> createEmptyLayout();

    IApplicationGenericModbus& application;
    IMetadataValidator& validator;
    ITextViewXmlCreator& creator;
    // The order of these three members is also the order of their tabs: metadata, numeric, then
    // digital.
    std::unique_ptr<TextViewMetadataTabsCreator> metadataTabs;
    std::unique_ptr<TextViewNumericalVariablesTabCreator> numericalTab;
    std::unique_ptr<TextViewDigitalVariablesTabsCreator> digitalTabs;
};

} // namespace XCUsrGMODBUS
