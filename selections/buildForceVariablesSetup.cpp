/*
 * Builds an XML screen for entering forced values. The builder passes the references one by one to
 * a lookup step, which makes a caption and an input widget and files both under a device group;
 * radio groups with equal options are merged across devices. The groups are then sorted and placed
 * in two passes, the devices' own pages first and the merged radio groups after them. Groups hold
 * raw pointers, and a slot is set to null once a layout has taken its object, so the cleanup after
 * writing deletes just what was left over.
 */
#include "selections/buildForceVariablesSetup.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "drivers/framework/formatVariableDescriptionsXml.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlEdit.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlRadioButton.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kForceRequestMessageId = 34369;
const int kForceNoChoiceId = 34368;
const int kForceSharedPageId = 35267;
const int kForceNoVariablesId = 34758;
// The FORCED selection type among a variable's property bits.
const size_t kForceForcedBit = 3;
// Value-type codes with this bit are numbers.
const int32_t kForceNumericTypeBit = 0x1000;

XCWString forceTextId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

void forceSetInputFont(XCDriverControl& widget) {
    widget.setFont(L"Arial", 100.0, 0, 1, 16, 0, 60);
}

// The id is generated anew on each call, so two builds from the same references differ in this
// element.
void forceAddGuid(XmlNode* root) {
    XCGuid guid;
    guid.generate();
    wchar_t text[64];
    guid.toTextW(text, sizeof text / sizeof text[0]);
    root->addChild(L"id")->setText(text);
}

// The caption XML of an option: the text wrapped in a "text" element;
// false when that is not well-formed.
bool forceParseCaption(XmlDocument& out, const std::string& inner) {
    // The inner text goes in as markup, without escaping. A textId element therefore keeps its
    // meaning, while a bare ampersand or less-than sign makes the parse fail, and the enumeration
    // loop then drops that option.
    const std::string wrapped = "<text>" + inner + "</text>";
    return out.parse(wrapped.c_str()) && out.getRoot() != nullptr;
}

// A radio group holding two or more references stands for several
// variables and gets a page of its own.
bool forceIsSharedRadio(const XCDriverControl* widget) {
    // A null slot counts as not shared. The second placing pass depends on this, because the first
    // one leaves null wherever it has handed a widget to a page.
    if (!widget || widget->getControlType() != XCDriverControlRadioButton::kKind)
        return false;
    return static_cast<const XCDriverControlRadioButton*>(widget)->getVariables().size() >= 2;
}

// The height of a widget row in negative millimetres: n line heights and
// n - 1 small gaps, n being the options of a radio group and 1 otherwise.
int forceRowHeight(const XCDriverLayoutMetrics& metrics, const XCDriverControl* widget) {
    int lines = 1;
    // A radio group whose options were all skipped still counts as one line; a count of 0 would
    // give minus one gap. Three options give three lines and two gaps.
    if (widget && widget->getControlType() == XCDriverControlRadioButton::kKind)
        lines = std::max<int>(
            1, static_cast<int>(static_cast<const XCDriverControlRadioButton*>(widget)->getOptions().size()));
    const int line = metrics.pixelsToMillimetres(metrics.resolveItemSize(kSizeSymbol5).cy).cy;
    const int gap = metrics.pixelsToMillimetres(metrics.resolveGapSize(kSizeSymbol0).cy).cy;
    return lines * line + (lines - 1) * gap;
}

// [gap, widget 100 %, gap] along a horizontal row.
XCDriverLayoutHorizontal* forceRow(const XCDriverLayoutMetrics* metrics, XCDriverControl* widget) {
    auto row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(widget, 100, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// Finds the group by its exact name or appends a new one. The groups live on the heap, so pointers
// to them stay valid when the vector grows; buildForceVariablesSetup deletes them at its end.
ForceVariablesDeviceGroup* forceGroupOf(std::vector<ForceVariablesDeviceGroup*>& groups,
                                        const XCWString& name) {
    for (ForceVariablesDeviceGroup* group : groups)
        if (group->name == name)
            return group;
    auto group = new ForceVariablesDeviceGroup();
    group->name = name;
    groups.push_back(group);
    return group;
}

// Searches the groups of all devices, not just the one being filled, so variables of different
// devices can share one radio group. The first match wins, and the merged group stays with the
// device that held it first.
XCDriverControlRadioButton* forceFindSameRadio(const std::vector<ForceVariablesDeviceGroup*>& groups,
                                               const XCDriverControlRadioButton& radio) {
    for (ForceVariablesDeviceGroup* group : groups)
        for (XCDriverControl* widget : group->widgets)
            if (widget && widget->getControlType() == XCDriverControlRadioButton::kKind) {
                auto other = static_cast<XCDriverControlRadioButton*>(widget);
                if (other->hasSameOptions(&radio))
                    return other;
            }
    return nullptr;
}

// The entries of an enumeration as option captions; entries with an empty
// text or a caption that is not well-formed are skipped.
template <class AddOption> void forceAddEnumOptions(const VariableInfo& info, AddOption addOption) {
    // Texts and values are paired by index; when the lists differ in length, the surplus entries
    // of the longer one are ignored.
    const size_t count = std::min(info.enumTexts.size(), info.enumValues.size());
    for (size_t i = 0; i < count; ++i) {
        const XCString& text = info.enumTexts[i];
        if (text.isEmpty())
            continue;
        XmlDocument caption;
        if (!forceParseCaption(caption, std::string(text.data(), static_cast<size_t>(text.length()))))
            continue;
        // The caption document ends with this iteration, so the callback must not keep the node's
        // address.
        addOption(info.enumValues[i], *caption.getRoot());
    }
}

// The device a bound variable belongs to: its driver, or for a driver that
// mirrors another server (its variables "<driver>.<device>.<code>") the
// mirrored device "<driver>.<device>", so that a sheet of a building's
// device is named after that device and not after the building.
XCWString forceDeviceOf(XCDriver& driver, const XCWString& reference) {
    const XCWString name = driver.getName();
    if (driver.remoteEvents() == nullptr)
        return name;
    // Example for a mirroring driver named Site: the reference [Site.Meter.V1] gives Site.Meter.
    // Site.V1 has no second dot and gives just Site, as does a reference with nothing between the
    // two dots.
    const wchar_t* text = reference.data();
    if (text[0] == L'[')
        ++text;
    const size_t length = static_cast<size_t>(name.length());
    // The dot required after the equal prefix keeps the driver Site from matching Site2.Meter.V1.
    // Reading that character stays within the text, since the characters before it have just been
    // found equal to the name.
    if (std::wcsncmp(text, name.data(), length) != 0 || text[length] != L'.')
        return name;
    const wchar_t* device = text + length + 1;
    const wchar_t* dot = std::wcschr(device, L'.');
    if (dot == nullptr || dot == device)
        return name;
    XCWString out = name;
    out += L".";
    out += XCWString(std::wstring(device, dot).c_str());
    return out;
}

// The tab of a device's page: the device as its own server names it (a
// mirrored device without its building's prefix), unless another page of
// the sheet has that same short name, when the whole name tells them apart.
XCWString forceSheetName(const std::vector<ForceVariablesDeviceGroup*>& groups,
                         const ForceVariablesDeviceGroup& group) {
    // When splitVariablePrefix leaves Site.Meter as the rest, the short name is Meter. A rest
    // without a dot, or with its first dot at the very start, is kept whole.
    const auto shortName = [](const XCWString& name) {
        XCWString prefix, rest;
        splitVariablePrefix(name, prefix, rest);
        const int dot = rest.find(L".");
        if (dot > 0) {
            XCWString tail;
            tail.assignTail(rest, dot + 1);
            return tail;
        }
        return rest;
    };
    const XCWString own = shortName(group.name);
    // Groups are told apart by address, so a group does not clash with itself. With Site1.Meter
    // and Site2.Meter both present, both shorten to Meter, and both tabs show the longer form.
    for (const ForceVariablesDeviceGroup* other : groups)
        if (other != &group && shortName(other->name) == own) {
            XCWString prefix, rest;
            splitVariablePrefix(group.name, prefix, rest);
            return rest;
        }
    return own;
}

} // namespace

ForceVariablesDeviceFilter::~ForceVariablesDeviceFilter() = default;

// Rejects, builds, then files. The checks that reject a reference come before the first
// allocation, so those returns have nothing to free. The device group is looked up last, so a
// rejected or merged reference leaves no empty group behind, and the builder can take an empty
// list to mean that there are no widgets.
void addForceVariableWidget(const XCWString& reference, std::vector<ForceVariablesDeviceGroup*>& groups,
                            const ForceVariablesDeviceFilter* filter) {
    XCDriverVariable variable;
    variable.setReference(reference);
    if (!variable.bind())
        return;
    XCDriver* driver = variable.getDriver();
    VariableInfo info;
    info.editType = 1;
    // The order of the tests matters: the driver is checked before the filter gets a reference to
    // it, and the flag is read after getDescription has filled the record.
    if (!driver || (filter && !filter->allows(*driver)) || !variable.getDescription(info) ||
        !info.flags.test(kForceForcedBit))
        return;

    auto caption = new XCDriverControlLabel();
    caption->addTextFromXml(info.description);
    forceSetInputFont(*caption);

    XCValue current;
    // A status of 0 or a failed read still gives a widget, just without a preset. A value that is
    // not a double matches no enumeration entry.
    const bool hasValue = variable.getStatus() != 0 && variable.getValue(current);
    const bool hasNumber = hasValue && current.getType() == XCValue::TypeDouble;

    XCDriverControl* widget = nullptr;
    if (!info.enumTexts.empty()) {
        // A freeRange of 1 gives a drop-down list, tied to one variable through its id. Other
        // enumerations become radio groups, which hold a list of variables and can therefore be
        // merged.
        if (info.freeRange == 1) {
            auto combo = new XCDriverControlComboBox();
            combo->addTextFromXml(info.description);
            forceSetInputFont(*combo);
            combo->id = reference;
            XmlDocument none;
            XCString noChoice;
            wideToUtf8(noChoice, forceTextId(kForceNoChoiceId));
            forceParseCaption(none, std::string("<textId>") + noChoice.data() + "</textId>");
            // The entry without a value is added first and unselected. Its pointer is kept,
            // because whether it has to be selected is known only after the other entries have
            // been compared.
            XCDriverControlComboBox::SOption* first =
                combo->addValuelessOptionWithXmlText(none.getRoot(), nullptr, false);
            bool anySelected = false;
            forceAddEnumOptions(info, [&](int32_t value, const XmlNode& text) {
                // The comparison is exact: a current value of 2.7 matches neither 2 nor 3, so the
                // entry without a value ends up selected. The radio group below truncates first,
                // so there 2.7 selects 2.
                const bool selected = hasNumber && current.getDouble() == static_cast<double>(value);
                anySelected = anySelected || selected;
                combo->addOptionWithXmlText(value, &text, nullptr, selected);
            });
            if (!anySelected)
                combo->setOptionSelected(first, true);
            widget = combo;
        } else {
            auto radio = new XCDriverControlRadioButton();
            radio->addTextFromXml(info.description);
            forceSetInputFont(*radio);
            radio->addVariable(reference.data());
            forceAddEnumOptions(info, [&](int32_t value, const XmlNode& text) {
                // The value truncated to an integer, compared without
                // converting a value out of int range.
                const bool selected =
                    hasNumber && std::trunc(current.getDouble()) == static_cast<double>(value);
                radio->addOptionWithXmlText(value, &text, nullptr, selected);
            });
            // The comparison needs the finished option list, so the new radio group is built first
            // and discarded on a match. The earlier one keeps its place and gains the reference;
            // from two references on, it is placed on a shared page instead of its device's page.
            if (XCDriverControlRadioButton* same = forceFindSameRadio(groups, *radio)) {
                same->addVariable(reference.data());
                delete radio;
                delete caption;
                return;
            }
            widget = radio;
        }
    } else {
        auto edit = new XCDriverControlEdit();
        forceSetInputFont(*edit);
        edit->id = reference;
        // The type bit decides how the maximum is used: for numbers it is the upper limit of the
        // value, for other types textLimitFromMaximum derives the text limit from it.
        if ((info.type & kForceNumericTypeBit) != 0) {
            edit->numeric = true;
            edit->decimals = info.decimals;
            edit->maxValue = info.maximum;
            edit->minValue = info.minimum;
        } else {
            edit->textLimit = XCDriverControlEdit::textLimitFromMaximum(info.maximum);
        }
        // A double is written with the variable's own number of decimals. A wide string goes into
        // both the text and the value member; values of other types add nothing to the field.
        if (hasNumber) {
            edit->addNumberText(current.getDouble(), info.decimals, false, 0, 0);
        } else if (hasValue && current.getType() == XCValue::TypeWString) {
            edit->addText(current.getWString());
            edit->value = current.getWString();
        }
        widget = edit;
    }
    ForceVariablesDeviceGroup* group = forceGroupOf(groups, forceDeviceOf(*driver, reference));
    // Both lists must grow together, since the placing pass finds a widget's caption by the same
    // index.
    group->captions.push_back(caption);
    group->widgets.push_back(widget);
}

int buildForceVariablesEmptyPage(XCString& output, const XCWString& deviceName,
                                 XCDriverLayoutMetrics* metrics) {
    // Declared outside the if block so that its address stays valid for the layouts below, which
    // are given the pointer.
    XCDriverLayoutMetrics fallback;
    if (!metrics) {
        fallback.setupDefault(76, 76, 10);
        metrics = &fallback;
    }
    XmlDocument document;
    XmlNode* root = document.createRoot(L"forceVariablesSetup");
    forceAddGuid(root);
    root->addChild(L"device")->setText(deviceName);

    auto label = new XCDriverControlLabel();
    label->addText(forceTextId(kForceNoVariablesId).data());
    label->setFont(L"Arial", 150.0, 1, 16, 16, 200, 60);
    auto row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 100, true);
    row->addGap(kSizeSymbol0);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(row, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    document.toString(output, true);
    return 1;
}

int buildForceVariablesSetup(XCString& output, const XCWString& deviceName,
                             const std::vector<XCWString>& references, XCDriverLayoutMetrics* metrics,
                             const ForceVariablesDeviceFilter* filter) {
    if (references.empty())
        return buildForceVariablesEmptyPage(output, deviceName, metrics);
    std::vector<ForceVariablesDeviceGroup*> groups;
    for (const XCWString& reference : references)
        addForceVariableWidget(reference, groups, filter);
    // References were given, but none passed the checks: they did not bind, were filtered out, had
    // no description or may not be forced.
    if (groups.empty())
        return buildForceVariablesEmptyPage(output, deviceName, metrics);
    // Device tabs follow the character codes of the group names, whatever the order of the
    // request. There are no ties, as forceGroupOf keeps one group per name. Within a device the
    // widgets stay in request order.
    std::sort(groups.begin(), groups.end(),
              [](const ForceVariablesDeviceGroup* a, const ForceVariablesDeviceGroup* b) {
                  return std::wcscmp(a->name.data(), b->name.data()) < 0;
              });

    XCDriverLayoutMetrics fallback;
    if (!metrics) {
        fallback.setupDefault(76, 76, 10);
        metrics = &fallback;
    }
    XmlDocument document;
    XmlNode* root = document.createRoot(L"forceVariablesSetup");
    forceAddGuid(root);
    root->addChild(L"device")->setText(deviceName);
    writeTextListFromStrings(root->addChild(L"requestMsg"), {forceTextId(kForceRequestMessageId)});

    auto tab = new XCDriverControlTab();
    // Devices' own pages: every widget but the shared radio groups, each
    // under its caption.
    for (ForceVariablesDeviceGroup* group : groups) {
        // The page is made at the first widget that is not shared, so a device whose widgets all
        // belong on shared pages gets no tab of its own.
        XCDriverLayoutVertical* page = nullptr;
        for (size_t i = 0; i < group->widgets.size(); ++i) {
            XCDriverControl* widget = group->widgets[i];
            if (forceIsSharedRadio(widget))
                continue;
            if (!page) {
                page = new XCDriverLayoutVertical(metrics);
                page->addGap(50);
                page->addGap(kSizeSymbol0);
            } else {
                page->addGap(kSizeSymbol0);
            }
            page->addOwnedLayout(forceRow(metrics, group->captions[i]), kSizeSymbol1);
            // The page's layouts now hold the caption. Without clearing the slot, the cleanup at
            // the end would delete an object that has been given away; the widget's slot is
            // cleared below for the same reason.
            group->captions[i] = nullptr;
            page->addGap(kSizeSymbol6);
            page->addOwnedLayout(forceRow(metrics, widget), forceRowHeight(*metrics, widget));
            group->widgets[i] = nullptr;
        }
        if (!page)
            continue;
        page->addGap(kSizeSymbol0);
        page->addGap(50);
        tab->addSheetText(tab->addSheet(page, nullptr), forceSheetName(groups, *group).data());
    }
    // One page per shared radio group, and the variables it controls in
    // the tab's tooltip.
    for (ForceVariablesDeviceGroup* group : groups) {
        // Runs after the first pass is complete, so the shared pages follow all device pages.
        // Among themselves they keep the order of the sorted device groups that hold them.
        for (size_t i = 0; i < group->widgets.size(); ++i) {
            XCDriverControl* widget = group->widgets[i];
            if (!forceIsSharedRadio(widget))
                continue;
            auto radio = static_cast<XCDriverControlRadioButton*>(widget);
            // A copy of the list, because the tooltip needs it after the radio group has been
            // handed to the page.
            const std::vector<XCWString> controlled = radio->getVariables();
            auto page = new XCDriverLayoutVertical(metrics);
            page->addGap(50);
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(forceRow(metrics, radio), forceRowHeight(*metrics, radio));
            page->addGap(kSizeSymbol0);
            page->addGap(50);
            group->widgets[i] = nullptr;
            tab->addSheetText(tab->addSheet(page, nullptr), forceTextId(kForceSharedPageId).data());
            XCString descriptions;
            formatVariableDescriptionsXml(descriptions, controlled, 2, XCString(","));
            XmlDocument tooltip;
            // Descriptions that do not parse cost the page its tooltip, not its place in the tab.
            if (tooltip.parse(descriptions.data()) && tooltip.getRoot())
                tab->addTooltipXml(*tooltip.getRoot());
        }
    }

    auto column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(tab, 100, true);
    column->addGap(kSizeSymbol0);
    // The tab sits in a column inside a row, which puts the same small gap on all four sides.
    XCDriverLayoutHorizontal frame(metrics);
    frame.addGap(kSizeSymbol0);
    frame.addOwnedLayout(column, 100);
    frame.addGap(kSizeSymbol0);
    frame.writeXml(root);
    document.toString(output, true);

    // Captions of merged radio groups were never placed.
    for (ForceVariablesDeviceGroup* group : groups) {
        // Slots handed to a page are null by now, and deleting null does nothing.
        for (XCDriverControlLabel* caption : group->captions)
            delete caption;
        for (XCDriverControl* widget : group->widgets)
            delete widget;
        delete group;
    }
    return 1;
}
