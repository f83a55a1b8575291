/*
 * Builds the tabbed text view of a Modbus device as a tree of layouts. Control starts in
 * TextViewTabsCreator::createLayout, which collects the driver's variables, has the type, family
 * group, numeric and digital tabs made in that order, and wraps the finished list in a tab widget.
 * Variables are matched to their records by name, and a step with nothing to show returns null or
 * an empty list, which its caller passes on or skips. Ownership travels upwards: a widget or
 * layout sits in a unique_ptr until it is released into its parent, so lists of boxes and contents
 * are spent once used.
 */
#include "views/generic/GenericModbusTextViewTabs.h"

#include <map>

#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "foundation/text/TextIds.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

using namespace Domain::GenericModbus;

namespace XCUsrGMODBUS {

namespace {

// Text id with two uses: the title of the box for digital variables without metadata, and the
// caption of the general digital tab. Changing it changes both.
enum : int { GmodbusTabs_kDigitalCaption = 32260 };

// Wraps the out-parameter call so that the id can be used inside an expression.
XCWString gmodbusTabsTextId(int number) {
    XCWString id;
    makeStringIdW(number, id);
    return id;
}

// vertical[margin, horizontal[margin, widget 100, margin] 100, margin].
std::unique_ptr<XCDriverLayout> gmodbusTabsFramed(XCDriverControl* widget,
                                                  const XCDriverLayoutMetrics* metrics) {
    // The widget arrives as a raw pointer that create() has already released, so it has no other
    // owner and must go into the layout here.
    std::unique_ptr<XCDriverLayout> inner(new XCDriverLayoutHorizontal(metrics));
    inner->addGap(kSizeSymbol0);
    inner->addControl(widget, 100, true);
    inner->addGap(kSizeSymbol0);
    std::unique_ptr<XCDriverLayout> outer(new XCDriverLayoutVertical(metrics));
    outer->addGap(kSizeSymbol0);
    // The inner layout is complete before it is released; from here on the outer one owns it, and
    // inner is null.
    outer->addOwnedLayout(inner.release(), 100);
    outer->addGap(kSizeSymbol0);
    return outer;
}

// vertical[margin, layout 100, margin].
std::unique_ptr<XCDriverLayout> gmodbusTabsBetweenMargins(std::unique_ptr<XCDriverLayout> layout,
                                                          const XCDriverLayoutMetrics* metrics) {
    // Adds just the top and bottom margins. The layouts passed in bring their own side gaps, so a
    // new caller has to supply those itself.
    std::unique_ptr<XCDriverLayout> outer(new XCDriverLayoutVertical(metrics));
    outer->addGap(kSizeSymbol0);
    outer->addOwnedLayout(layout.release(), 100);
    outer->addGap(kSizeSymbol0);
    return outer;
}

} // namespace

// ------------------------------------------------------------ tab widget

XCDriverControlTab* TextViewTabControlCreator::create(TextViewTabContentList& contents) {
    // Builds one sheet per content, in list order, and takes the layouts out of the list, so the
    // contents cannot be used for a second widget. The caller gets a raw pointer and owns it;
    // until the return the unique_ptr frees the half-built widget if a step throws.
    std::unique_ptr<XCDriverControlTab> tab(new XCDriverControlTab());
    for (TextViewTabContent& content : contents) {
        // The sheet has to exist first, because both the text and the font are attached through
        // the pointer that addSheet returns.
        XCDriverControlTab::Sheet* sheet =
            tab->addSheet(content.layout.release(), content.description.getIcon());
        tab->addSheetText(sheet, content.description.getText().data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    return tab.release();
}

// --------------------------------------------------------- type contents

std::unique_ptr<XCDriverLayout>
TextViewTypeContentCreator::createContent(const XCWString& typeName, const FamilyGroupList& groups,
                                          const VariableModbusList& variables) {
    // Decides on the header of phase columns for the whole content. One box with phases is enough:
    // for boxes that are phaseless, phaseless and not phaseless, allPhaseless ends up false and
    // header is true, also for the half that holds just phaseless boxes.
    bool allPhaseless = true;
    std::vector<VariablesBox> all = collectBoxes(typeName, groups, variables, allPhaseless);
    // Null tells the tab creators that this type has nothing to show, and they then leave out the
    // sheet. It also keeps an empty list away from createBoxesLayout, which would build two empty
    // halves from it.
    if (all.empty())
        return nullptr;
    return createBoxesLayout(all, !allPhaseless);
}

// Expects at least one box and moves the boxes out of the list. A single box gets the full width;
// two or more are split into two columns.
std::unique_ptr<XCDriverLayout> TextViewTypeContentCreator::createBoxesLayout(std::vector<VariablesBox>& all,
                                                                              bool header) {
    const XCDriverLayoutMetrics* metrics = creator.getLayoutMetrics();
    if (all.size() == 1) {
        std::unique_ptr<XCDriverLayout> column(new XCDriverLayoutVertical(metrics));
        column->addOwnedLayout(createBoxesColumn(all, header).release(), 100);
        std::unique_ptr<XCDriverLayout> out(new XCDriverLayoutHorizontal(metrics));
        // These side gaps come on top of the ones createBoxesColumn sets. The two-column case
        // below goes without them, since its halves bring their own.
        out->addGap(kSizeSymbol0);
        out->addOwnedLayout(column.release(), 100);
        out->addGap(kSizeSymbol0);
        return out;
    }
    // Dealt alternately: the first, third ... on the left, 50 % each, no
    // gap between the halves.
    std::vector<VariablesBox> left;
    std::vector<VariablesBox> right;
    // Five boxes give 0, 2 and 4 on the left and 1 and 3 on the right. With two or more boxes
    // neither half is empty, and reading across the columns keeps the collected order.
    for (size_t i = 0; i < all.size(); ++i)
        (i % 2 == 0 ? left : right).push_back(std::move(all[i]));
    std::unique_ptr<XCDriverLayout> out(new XCDriverLayoutHorizontal(metrics));
    // Both halves get the same header flag, so their first boxes start below a header in both
    // columns or in neither.
    for (std::vector<VariablesBox>* half : {&left, &right}) {
        std::unique_ptr<XCDriverLayout> column(new XCDriverLayoutVertical(metrics));
        column->addOwnedLayout(createBoxesColumn(*half, header).release(), 100);
        out->addOwnedLayout(column.release(), 50);
    }
    return out;
}

// Gathers the boxes of the groups that have the type, in group order and, within a group, in the
// order createBoxes returns them. The flag is an and over the boxes, so it stays true when none is
// found; createContent therefore tests for an empty list before it uses the flag.
std::vector<VariablesBox> TextViewTypeContentCreator::collectBoxes(const XCWString& typeName,
                                                                   const FamilyGroupList& groups,
                                                                   const VariableModbusList& variables,
                                                                   bool& allPhaseless) {
    std::vector<VariablesBox> all;
    // Reset here, so the result does not depend on what the caller stored in it.
    allPhaseless = true;
    for (const VariableModbusFamilyGroup& group : groups) {
        if (!group.hasType(typeName))
            continue;
        std::vector<VariablesBox> made = boxes.createBoxes(group, typeName, variables);
        for (VariablesBox& box : made) {
            allPhaseless = allPhaseless && box.phaseless;
            all.push_back(std::move(box));
        }
    }
    return all;
}

// Stacks the boxes of one column, with the optional phase header above them and margins around the
// whole. The boxes are released from their entries, so the column list holds null boxes
// afterwards.
std::unique_ptr<XCDriverLayout>
TextViewTypeContentCreator::createBoxesColumn(std::vector<VariablesBox>& column, bool header) {
    const XCDriverLayoutMetrics* metrics = creator.getLayoutMetrics();
    std::vector<XCDriverControl*> widgets;
    std::vector<int> weights;
    for (VariablesBox& box : column) {
        // The two lists run in parallel: widget i has weight i. The equal weights favour no box
        // over another.
        widgets.push_back(box.box.release());
        weights.push_back(1);
    }
    // The builder takes over the raw widgets, and its result goes straight into a unique_ptr
    // because this method has to own it until it is added to a parent.
    std::unique_ptr<XCDriverLayout> stacked(creator.buildWeightedColumn(widgets, weights, kSizeSymbol0));
    std::unique_ptr<XCDriverLayout> v(new XCDriverLayoutVertical(metrics));
    v->addGap(kSizeSymbol0);
    // The header must be added before the stacked boxes, since the vertical layout places its
    // parts in the order they are added.
    if (header) {
        std::unique_ptr<XCDriverControlBox> headerBox(new XCDriverControlBox());
        headerBox->hide = true;
        // The header row is placed in a box of its own so that it can be added as a control with
        // its own size next to the 100 share of the stacked boxes.
        headerBox->layout = createPhasesHeader().release();
        v->addControl(headerBox.release(), kSizeSymbol1, true);
    }
    std::unique_ptr<XCDriverLayout> around(new XCDriverLayoutHorizontal(metrics));
    around->addOwnedLayout(stacked.release(), 100);
    v->addOwnedLayout(around.release(), 100);
    v->addGap(kSizeSymbol0);
    std::unique_ptr<XCDriverLayout> out(new XCDriverLayoutHorizontal(metrics));
    out->addGap(kSizeSymbol0);
    out->addOwnedLayout(v.release(), 100);
    out->addGap(kSizeSymbol0);
    return out;
}

// The columns of the variable rows: after a margin and the 36 % of the
// names, the four phases at 16 % each.
std::unique_ptr<XCDriverLayout> TextViewTypeContentCreator::createPhasesHeader() {
    // The shares add up to the full width: 36 + 4 * 16 = 100. A change to one of them needs a
    // matching change to another, and to the variable rows below, or the captions no longer stand
    // over their values.
    std::unique_ptr<XCDriverLayout> row(new XCDriverLayoutHorizontal(creator.getLayoutMetrics()));
    row->addGap(kSizeSymbol0);
    row->addGap(36);
    // The order of this list is the order of the columns from left to right, so it has to match
    // the order of the values in the rows.
    for (const wchar_t* phase : {PHASE_L1, PHASE_L2, PHASE_L3, PHASE_III}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(phase);
        label->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                       XCDriverControlFont::Center, 0, XCDriverControlFont::MaskDefault);
        row->addControl(label, 16, true);
        // The gap follows the last label too, so the four columns are built alike.
        row->addGap(kSizeSymbol1);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// Copies the groups that the tab description names, in their original order. An empty result means
// that the tab does not apply to this device, and both callers then return null.
FamilyGroupList TextViewTabContentCreatorBase::filterFamilyGroups(const FamilyGroupList& groups,
                                                                  const TabDescription& description) {
    FamilyGroupList kept;
    for (const VariableModbusFamilyGroup& group : groups)
        if (description.hasFamilyGroup(group.getName()))
            kept.push_back(group);
    return kept;
}

// Makes the content of a tab for one type, using the groups named by the description. There are
// two ways to get null: no group is left after the filter, or the groups left yield no box for the
// type.
std::unique_ptr<XCDriverLayout>
TextViewTypeTabContentCreator::createTabContent(const TypeTabDescription& description,
                                                const FamilyGroupList& groups,
                                                const VariableModbusList& variables) {
    const FamilyGroupList kept = filterFamilyGroups(groups, description);
    if (kept.empty())
        return nullptr;
    TextViewTypeContentCreator typeContent(boxes, creator);
    std::unique_ptr<XCDriverLayout> content =
        typeContent.createContent(description.getTypeName(), kept, variables);
    if (!content)
        return nullptr;
    return gmodbusTabsBetweenMargins(std::move(content), creator.getLayoutMetrics());
}

// Builds one content per type, in the order the description lists the types, and drops types
// without boxes. The caller has already filtered the groups, so a type can draw on the groups of
// this tab alone.
std::vector<TextViewFamilyGroupTabContentCreator::TypeContent>
TextViewFamilyGroupTabContentCreator::createTypeContents(const FamilyGroupTabDescription& description,
                                                         const FamilyGroupList& groups,
                                                         const VariableModbusList& variables) {
    std::vector<TypeContent> out;
    TextViewTypeContentCreator typeContent(boxes, creator);
    for (const XCWString& type : description.getTypes()) {
        std::unique_ptr<XCDriverLayout> content = typeContent.createContent(type, groups, variables);
        // The type name is stored with its layout because the later steps need it to detect the
        // missing type and to find the sheet's caption.
        if (content)
            out.push_back({type, std::move(content)});
    }
    return out;
}

bool TextViewFamilyGroupTabContentCreator::isSingleContentWithoutType(
    const std::vector<TypeContent>& contents) {
    // The size is tested first because front() on an empty vector is undefined.
    return contents.size() == 1 && application.isTypeNone(contents.front().typeName);
}

std::unique_ptr<XCDriverLayout>
TextViewFamilyGroupTabContentCreator::createSingleContentLayout(std::unique_ptr<XCDriverLayout> content) {
    return gmodbusTabsBetweenMargins(std::move(content), creator.getLayoutMetrics());
}

// Gives the tab a nested tab widget with one sheet per type. Caption and icon come from the same
// type tab description that the application layout supplies for a type, looked up through the
// stored type name.
std::unique_ptr<XCDriverLayout>
TextViewFamilyGroupTabContentCreator::createTypesTabLayout(std::vector<TypeContent>& contents) {
    TextViewTabContentList sheets;
    for (TypeContent& content : contents) {
        const TypeTabDescription description = layout.getTypeTab(application.getType(content.typeName));
        TextViewTabContent sheet;
        sheet.description.setText(description.getText());
        sheet.description.setIcon(description.getIcon());
        // Leaves a null layout in the type content, so contents is spent after the loop.
        sheet.layout = std::move(content.content);
        sheets.push_back(std::move(sheet));
    }
    TextViewTabControlCreator tabs;
    return gmodbusTabsFramed(tabs.create(sheets), creator.getLayoutMetrics());
}

// Chooses between two forms. A lone content whose type is the "none" type is shown directly, as a
// sheet for it would have no type to name; a lone content with a real type still gets the nested
// tab widget, as do two or more contents.
std::unique_ptr<XCDriverLayout>
TextViewFamilyGroupTabContentCreator::createTabContent(const FamilyGroupTabDescription& description,
                                                       const FamilyGroupList& groups,
                                                       const VariableModbusList& variables) {
    const FamilyGroupList kept = filterFamilyGroups(groups, description);
    if (kept.empty())
        return nullptr;
    std::vector<TypeContent> contents = createTypeContents(description, kept, variables);
    if (contents.empty())
        return nullptr;
    if (isSingleContentWithoutType(contents))
        return createSingleContentLayout(std::move(contents.front().content));
    return createTypesTabLayout(contents);
}

// Hands the same collaborators to both creators. They work through references to them, so the view
// creator must outlive this object.
TextViewTabContentCreator::TextViewTabContentCreator(ITextViewVariablesBoxCreator& boxes,
                                                     IApplicationGenericModbus& application,
                                                     IApplicationGenericModbusLayout& layout,
                                                     ITextViewXmlCreator& creator)
    : typeCreator(new TextViewTypeTabContentCreator(boxes, application, layout, creator)),
      familyGroupCreator(new TextViewFamilyGroupTabContentCreator(boxes, application, layout, creator)) {}

std::unique_ptr<XCDriverLayout>
TextViewTabContentCreator::createTypeTabContent(const TypeTabDescription& description,
                                                const FamilyGroupList& groups,
                                                const VariableModbusList& variables) {
    return typeCreator->createTabContent(description, groups, variables);
}

std::unique_ptr<XCDriverLayout>
TextViewTabContentCreator::createFamilyGroupTabContent(const FamilyGroupTabDescription& description,
                                                       const FamilyGroupList& groups,
                                                       const VariableModbusList& variables) {
    return familyGroupCreator->createTabContent(description, groups, variables);
}

// ---------------------------------------------------------- digital tabs

DigitalRowEntryList TextViewTabDigitalContentCreator::collectVariableRows(const VariableModbusList& variables,
                                                                          const VariableRecordList& records) {
    DigitalRowEntryList entries;
    for (const VariableModbus* variable : variables) {
        for (const VariableRecord& record : records) {
            if (record.name == variable->getName()) {
                DigitalRowEntry entry;
                entry.family = variable->getMetaData().getFamily();
                entry.numeric = !variable->isDigital();
                entry.record = record;
                entries.push_back(entry);
                // The first record with the name wins, so a duplicate name in the records does not
                // produce a second row for the variable.
                break;
            }
        }
    }
    return entries;
}

// Makes the boxes in the order of the families. The rows are collected once and the full list goes
// to each family's box; the family stored in a row is what tells the rows apart. A family for
// which no box comes back is left out.
DigitalFamilyBoxList
TextViewTabDigitalContentCreator::createFamilyBoxes(const std::vector<VariableModbusFamily>& families,
                                                    const VariableModbusList& variables,
                                                    const VariableRecordList& records) {
    DigitalFamilyBoxList out;
    const DigitalRowEntryList entries = collectVariableRows(variables, records);
    if (entries.empty())
        return out;
    for (const VariableModbusFamily& family : families) {
        std::unique_ptr<XCDriverControl> box(boxes.createFamilyBox(family.getText(), family, entries));
        if (box)
            out.push_back({family, std::move(box)});
    }
    return out;
}

// Uses the same row matching as the family boxes, but puts the rows into one box under a fixed
// caption, as these variables have no family to sort them by.
std::unique_ptr<XCDriverControl>
TextViewTabDigitalContentCreator::createVariablesWithoutMetadataBox(const VariableModbusList& variables,
                                                                    const VariableRecordList& records) {
    const DigitalRowEntryList entries = collectVariableRows(variables, records);
    if (entries.empty())
        return nullptr;
    return std::unique_ptr<XCDriverControl>(
        boxes.createBox(gmodbusTabsTextId(GmodbusTabs_kDigitalCaption), entries));
}

// Splits the family boxes between the two kinds of digital tab: createFamilyGroupTabs skips the
// families for which this is true, and createGeneralTab takes them. Both must use this same test,
// or a box could be lost or asked for twice.
bool TextViewTabDigitalContentCreator::isFamilyWithoutGroup(const VariableModbusFamily& family) {
    return application.hasUnknownFamilyGroup(family);
}

// The result points into the list passed in, so it is valid just as long as that list lives
// unchanged. Null means that no group has the name.
const VariableModbusFamilyGroup*
TextViewTabDigitalContentCreator::findFamilyGroup(const FamilyGroupList& groups, const XCWString& name) {
    for (const VariableModbusFamilyGroup& group : groups)
        if (group.getName() == name)
            return &group;
    return nullptr;
}

// Turns a list of boxes into the content of one tab, stacked with equal weights. The boxes are
// released from the list, and both callers make sure that it holds at least one.
std::unique_ptr<XCDriverLayout>
TextViewTabDigitalContentCreator::createTabContent(std::vector<std::unique_ptr<XCDriverControl>>& boxList) {
    std::vector<XCDriverControl*> widgets;
    std::vector<int> weights;
    for (std::unique_ptr<XCDriverControl>& box : boxList) {
        widgets.push_back(box.release());
        weights.push_back(1);
    }
    const XCDriverLayoutMetrics* metrics = creator.getLayoutMetrics();
    std::unique_ptr<XCDriverLayout> column(creator.buildWeightedColumn(widgets, weights, kSizeSymbol0));
    std::unique_ptr<XCDriverLayout> inner(new XCDriverLayoutHorizontal(metrics));
    inner->addGap(kSizeSymbol0);
    inner->addOwnedLayout(column.release(), 100);
    inner->addGap(kSizeSymbol0);
    return gmodbusTabsBetweenMargins(std::move(inner), metrics);
}

// Sorts the boxes into one tab per family group. The tabs come out in the key order of the map,
// not in the order of the groups list.
void TextViewTabDigitalContentCreator::createFamilyGroupTabs(DigitalFamilyBoxList& familyBoxes,
                                                             const FamilyGroupList& groups,
                                                             TextViewTabContentList& out) {
    // Groups by name; the boxes of a group in the order of the family boxes.
    std::map<XCWString, std::vector<std::unique_ptr<XCDriverControl>>> byGroup;
    for (DigitalFamilyBox& familyBox : familyBoxes) {
        // A null box has nothing to show, and a family without a group is left in place for
        // createGeneralTab, which runs afterwards on the same list.
        if (!familyBox.box || isFamilyWithoutGroup(familyBox.family))
            continue;
        const XCWString& groupName = familyBox.family.getFamilyGroup();
        // The lookup comes before byGroup[groupName], because the index operator would create an
        // entry, and so an empty tab, for a name that has no group.
        if (findFamilyGroup(groups, groupName) != nullptr)
            byGroup[groupName].push_back(std::move(familyBox.box));
    }
    for (auto& entry : byGroup) {
        // Cannot be null here: a name becomes a key after this same lookup has succeeded, and the
        // groups do not change in between.
        const VariableModbusFamilyGroup* group = findFamilyGroup(groups, entry.first);
        TextViewTabContent tab;
        tab.description.setName(entry.first);
        tab.description.setText(group->getText());
        // The kind is shared with the general tab, while the name is the group's own; the general
        // tab uses the constant for both.
        tab.description.setKind(XCWString(TAB_DIGITAL_VARIABLES));
        tab.layout = createTabContent(entry.second);
        out.push_back(std::move(tab));
    }
}

// Collects what the group tabs left over into one last tab. The extra box is taken by value, so it
// is freed here if it is not used, and it may be null.
void TextViewTabDigitalContentCreator::createGeneralTab(DigitalFamilyBoxList& familyBoxes,
                                                        std::unique_ptr<XCDriverControl> extraBox,
                                                        TextViewTabContentList& out) {
    // The families without group, then the variables without metadata.
    std::vector<std::unique_ptr<XCDriverControl>> general;
    for (DigitalFamilyBox& familyBox : familyBoxes)
        if (familyBox.box && isFamilyWithoutGroup(familyBox.family))
            general.push_back(std::move(familyBox.box));
    if (extraBox)
        general.push_back(std::move(extraBox));
    // Without this test a device whose digital variables have groups would get an additional blank
    // tab.
    if (general.empty())
        return;
    TextViewTabContent tab;
    tab.description.setName(XCWString(TAB_DIGITAL_VARIABLES));
    tab.description.setKind(XCWString(TAB_DIGITAL_VARIABLES));
    tab.description.setText(gmodbusTabsTextId(GmodbusTabs_kDigitalCaption));
    tab.layout = createTabContent(general);
    out.push_back(std::move(tab));
}

// The group tabs must be appended before the general one, as the order of the list is the order of
// the sheets. Both steps move boxes out of familyBoxes, so the list can be used for one call.
TextViewTabContentList
TextViewTabDigitalContentCreator::createTabContents(DigitalFamilyBoxList& familyBoxes,
                                                    std::unique_ptr<XCDriverControl> extraBox,
                                                    const FamilyGroupList& groups) {
    TextViewTabContentList out;
    createFamilyGroupTabs(familyBoxes, groups, out);
    createGeneralTab(familyBoxes, std::move(extraBox), out);
    return out;
}

// -------------------------------------------------------------- tab lists

void TextViewMetadataTabsCreator::createTypeTabs(const std::vector<VariableModbusType>& types,
                                                 const FamilyGroupList& groups,
                                                 const VariableModbusList& variables,
                                                 TextViewTabContentList& out) {
    for (const TypeTabDescription& description : layout.getTypeTabs(types, groups)) {
        std::unique_ptr<XCDriverLayout> content =
            contents.createTypeTabContent(description, groups, variables);
        if (!content)
            continue;
        TextViewTabContent tab;
        tab.description = description;
        tab.layout = std::move(content);
        out.push_back(std::move(tab));
    }
}

// Works as createTypeTabs does, but the descriptions depend on the groups alone, and a tab may
// hold a nested tab widget with its types.
void TextViewMetadataTabsCreator::createFamilyGroupTabs(const FamilyGroupList& groups,
                                                        const VariableModbusList& variables,
                                                        TextViewTabContentList& out) {
    for (const FamilyGroupTabDescription& description : layout.getFamilyGroupTabs(groups)) {
        std::unique_ptr<XCDriverLayout> content =
            contents.createFamilyGroupTabContent(description, groups, variables);
        if (!content)
            continue;
        TextViewTabContent tab;
        tab.description = description;
        tab.layout = std::move(content);
        out.push_back(std::move(tab));
    }
}

// Filters the variables once, so both kinds of tab work on the same numeric variables with
// metadata. Those without metadata are left to TextViewNumericalVariablesTabCreator.
TextViewTabContentList TextViewMetadataTabsCreator::createTabs(const std::vector<VariableModbusType>& types,
                                                               const FamilyGroupList& groups,
                                                               const VariableModbusList& variables) {
    const VariableModbusList withMetadata = application.getNumericalVariablesWithMetadata(variables);
    TextViewTabContentList out;
    createTypeTabs(types, groups, withMetadata, out);
    createFamilyGroupTabs(groups, withMetadata, out);
    return out;
}

// Returns true when it has filled the tab. On false the tab is left as it was and must not be
// added to the list. The rows follow the record matching used for the digital rows: first record
// of the name, none for a variable without one.
bool TextViewNumericalVariablesTabCreator::createTab(const VariableModbusList& variables,
                                                     const VariableRecordList& records,
                                                     TextViewTabContent& tab) {
    VariableRecordList kept;
    for (const VariableModbus* variable : application.getNumericalVariablesWithoutMetadata(variables)) {
        for (const VariableRecord& record : records) {
            if (record.name == variable->getName()) {
                kept.push_back(record);
                break;
            }
        }
    }
    if (kept.empty())
        return false;
    // The builder takes its list by non-const reference, so it is given the local copy, and the
    // collection's records keep their order.
    std::unique_ptr<XCDriverLayout> pages(numeric.buildNumericVariables(kept));
    if (!pages)
        return false;
    tab.description = layout.getNumericalVariablesTab();
    tab.layout = std::move(pages);
    return true;
}

// Splits the digital variables by metadata: those with it go into family boxes, the others into
// the one extra box. Either part may be empty, and with both empty the returned list is empty too.
TextViewTabContentList TextViewDigitalVariablesTabsCreator::createTabs(
    const std::vector<VariableModbusFamily>& families, const FamilyGroupList& groups,
    const VariableModbusList& variables, const VariableRecordList& records) {
    const VariableModbusList withMetadata = application.getDigitalVariablesWithMetadata(variables);
    const VariableModbusList withoutMetadata = application.getDigitalVariablesWithoutMetadata(variables);
    DigitalFamilyBoxList familyBoxes = contents.createFamilyBoxes(families, withMetadata, records);
    std::unique_ptr<XCDriverControl> extra =
        contents.createVariablesWithoutMetadataBox(withoutMetadata, records);
    return contents.createTabContents(familyBoxes, std::move(extra), groups);
}

// Owns the three tab creators and works through references to the rest, so the view creator passed
// in has to live as long as this object.
TextViewTabsCreator::TextViewTabsCreator(IApplicationGenericModbus& application,
                                         IMetadataValidator& validator,
                                         IApplicationGenericModbusLayout& layout,
                                         ITextViewTabContentCreator& contents,
                                         ITextViewTabDigitalContentCreator& digitalContents,
                                         ITextViewXmlCreator& creator,
                                         ITextViewXmlNumericVariablesCreator& numeric)
    : application(application), validator(validator), creator(creator),
      metadataTabs(new TextViewMetadataTabsCreator(application, layout, contents)),
      numericalTab(new TextViewNumericalVariablesTabCreator(application, layout, numeric)),
      digitalTabs(new TextViewDigitalVariablesTabsCreator(application, digitalContents)) {}

// Stands in for the tab widget when no variable was collected: a layout of gaps alone, so the
// caller gets a valid layout rather than null.
std::unique_ptr<XCDriverLayout> TextViewTabsCreator::createEmptyLayout() {
    const XCDriverLayoutMetrics* metrics = creator.getLayoutMetrics();
    std::unique_ptr<XCDriverLayout> inner(new XCDriverLayoutHorizontal(metrics));
    inner->addGap(kSizeSymbol0);
    inner->addGap(kSizeSymbol0);
    return gmodbusTabsBetweenMargins(std::move(inner), metrics);
}

// Fixes the order of the sheets: types, family groups, numeric variables without metadata, then
// the digital tabs. The groups are fetched apart for numeric and digital variables, so a group
// with just digital variables does not have to appear among the numeric tabs.
TextViewTabContentList TextViewTabsCreator::createTabContents(XCDriver*,
                                                              GenericModbusVariableCollection& collection) {
    const VariableModbusList& variables = collection.variables;
    const std::vector<VariableModbusType> types = application.getTypes(variables);
    const FamilyGroupList numericalGroups = application.getNumericalFamilyGroups(variables);
    const FamilyGroupList digitalGroups = application.getDigitalFamilyGroups(variables);
    const std::vector<VariableModbusFamily> digitalFamilies = application.getDigitalFamilies(variables);

    TextViewTabContentList out = metadataTabs->createTabs(types, numericalGroups, variables);
    TextViewTabContent numericalTabContent;
    if (numericalTab->createTab(variables, collection.numericRecords, numericalTabContent))
        out.push_back(std::move(numericalTabContent));
    const VariableRecordList digitalRecords = collection.digitalRecords;
    // The loop keeps the returned list alive until it ends, so its tabs can be moved out one by
    // one.
    for (TextViewTabContent& tab :
         digitalTabs->createTabs(digitalFamilies, digitalGroups, variables, digitalRecords))
        out.push_back(std::move(tab));
    return out;
}

// Entry point of the view. The collection is local and deletes its variables on return, so nothing
// in the finished layout may keep a pointer to one of them.
std::unique_ptr<XCDriverLayout> TextViewTabsCreator::createLayout(XCDriver* driver) {
    GenericModbusVariableCollection collection;
    collectGenericModbusVariables(validator, driver, collection);
    // Covers a null driver as well, since collecting from one leaves the collection empty.
    if (collection.variables.empty())
        return createEmptyLayout();
    TextViewTabContentList contents = createTabContents(driver, collection);
    TextViewTabControlCreator tabs;
    return gmodbusTabsFramed(tabs.create(contents), creator.getLayoutMetrics());
}

} // namespace XCUsrGMODBUS
