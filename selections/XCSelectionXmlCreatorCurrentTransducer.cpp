/*
 * Turns a device's offered variables into a tab of selection sheets and writes it under the
 * document's root. Control runs from build through createLayout, which first refills the group
 * lists and the candidate texts and then builds columns, pages and sheets from them. The request
 * mask, the groups and the candidates are shared state: the mask has to be set before collecting,
 * and both lists have to be filled before a column is built. What differs between the devices sits
 * in three constant Model tables, each with its own name classifier and candidate list. The layout
 * builders return null for groups without rows, and their callers then leave the sheet out.
 */
#include "selections/XCSelectionXmlCreatorCurrentTransducer.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <cwchar>
#include <memory>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionVariableRows.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// The tables below fill this struct by position, so a field added or moved here has to be added or
// moved in all three of them.
struct XCSelectionXmlCreatorCurrentTransducer::Model {
    // Group lists 0 .. groupCount - 1.
    int groupCount;
    // The variables are walked in name order (else in code order).
    bool byName;
    // Returns a group number, or -1 for a name that is not shown. The result may exceed groupCount
    // - 1; collect drops such names.
    int (*classify)(const std::wstring& name);
    // Unit sheets: 0 one per unit 1-8 (captioned 37240 with the unit);
    // else pages of up to 8 units over units 1 .. lastPagedUnit, at most
    // this many pages.
    int pageCount;
    // Has to stay below groupCount, because createLayout indexes the groups with every unit up to
    // this one: 15 with 16 groups, 31 with 32.
    int lastPagedUnit;
    // A group layout is a tab of sheets when it lists more than one group
    // (false), or when its first group is a unit (true).
    bool tabForUnits;
    // Caption shortening: units 1 .. lastShortenedUnit, the unit's caption
    // text, the candidate texts in order.
    int lastShortenedUnit;
    // Used as a format for one integer, the unit number. Descriptions are shortened only if they
    // end in exactly this text.
    int unitTextId;
    // A candidate has to equal the whole remaining text, so the order of the list does not change
    // the result.
    void (*candidates)(std::vector<XCWString>& out);
};

namespace {

// Serves twice: as the number of single unit sheets when pageCount is 0, and as the most units on
// one page otherwise.
const int kPageUnits = 8;
const int kGeneralCaption = 34866;
const int kUnitCaption = 34868;
// Takes two integers, the first and the last unit of the page; the other unit captions take one.
const int kUnitsCaption = 34867;
// Its integer is the value read from the unit's NPER variable, not the unit number.
const int kUnitValueCaption = 34869;
const int kSensorCaption = 37240;

bool isOneOf(const std::wstring& text, std::initializer_list<const wchar_t*> list) {
    for (const wchar_t* item : list)
        if (text == item)
            return true;
    return false;
}

// "M01".."M31" as 1..31, else 0.
int unitOfPrefix(const std::wstring& prefix) {
    // The size test comes first so that the three characters can be indexed. "M07" gives 0 * 10 +
    // 7 = 7, while "M00" and "M32" give 0 and are then tried as names of the device's own group.
    if (prefix.size() != 3 || prefix[0] != L'M' || !std::iswdigit(prefix[1]) || !std::iswdigit(prefix[2]))
        return 0;
    const int unit = (prefix[1] - L'0') * 10 + (prefix[2] - L'0');
    return unit >= 1 && unit <= 31 ? unit : 0;
}

// "<letters>" followed by one number from first to last.
bool isNumbered(const std::wstring& text, const wchar_t* letters, int first, int last) {
    const size_t n = std::wcslen(letters);
    // Text without at least one character after the letters is refused, so text[n] below exists.
    if (text.size() <= n || text.compare(0, n, letters) != 0)
        return false;
    for (size_t i = n; i < text.size(); ++i)
        if (!std::iswdigit(text[i]))
            return false;
    // A leading zero is refused, so "DI0" and "DI01" are not numbers here.
    if (text[n] == L'0')
        return false;
    // The callers pass at most four characters, so the digits cannot overflow the conversion.
    const int value = std::stoi(text.substr(n));
    return value >= first && value <= last;
}

int classifyPEKUN(const std::wstring& name) {
    // Two characters decide the group: a name starting with "S3" goes to group 3 whatever follows,
    // and "S9" or "S0" is not shown. A shorter or empty name gives a shorter prefix and no
    // exception.
    const std::wstring prefix = name.substr(0, 2);
    if (isNumbered(prefix, L"S", 1, 8))
        return prefix[1] - L'0';
    return isOneOf(prefix, {L"VI", L"TI", L"AI", L"DI", L"PI", L"LO", L"AL"}) ? 0 : -1;
}

int classifyZEFOK(const std::wstring& name) {
    const std::wstring prefix = name.substr(0, 3);
    if (const int unit = unitOfPrefix(prefix))
        return unit;
    // The prefix holds three characters, so "VI" and "TI" match only as whole names, while "AII"
    // also matches longer ones.
    if (isOneOf(prefix, {L"VI", L"TI", L"AII"}))
        return 0;
    // Longer names are judged by four characters, so that two-digit numbers are seen whole: "DI12"
    // gives 0 and "DI17" gives -1. The numbers 1 to 9 are accepted only in names of exactly three
    // characters.
    if (name.size() > 3) {
        const std::wstring four = name.substr(0, 4);
        return isNumbered(four, L"DI", 10, 16) || isNumbered(four, L"AI", 10, 16) ? 0 : -1;
    }
    return isNumbered(prefix, L"DI", 1, 9) || isNumbered(prefix, L"AI", 1, 9) ? 0 : -1;
}

int classifyDOMOD(const std::wstring& name) {
    const std::wstring prefix = name.substr(0, 3);
    if (const int unit = unitOfPrefix(prefix))
        return unit;
    // Only the first three characters count, so any name starting with "AI1" belongs to group 0,
    // "AI12" included. "VI" has to be the whole name.
    return isNumbered(prefix, L"AI", 1, 8) || isNumbered(prefix, L"DI", 1, 8) || prefix == L"VI" ? 0 : -1;
}

// The language text of the id used as a format for one integer.
XCWString formattedText(int textId, int value) {
    return XCSafeFormat::format(getLanguageString(textId), {XCSafeFormat::Param::ofInteger(value)});
}

// The language text of the id, a blank and each number from first to last.
void addNumberedTexts(std::vector<XCWString>& out, int textId, int first, int last) {
    const XCWString text = getLanguageString(textId);
    for (int i = first; i <= last; ++i) {
        XCWString candidate(text);
        candidate += L" ";
        candidate += std::to_wstring(i).c_str();
        out.push_back(candidate);
    }
}

void addFormattedTexts(std::vector<XCWString>& out, int textId, int first, int last) {
    for (int i = first; i <= last; ++i)
        out.push_back(formattedText(textId, i));
}

void candidatesPEKUN(std::vector<XCWString>& out) {
    // Numbering starts at 0 here, which gives 17 candidates for each of the four texts; the two
    // other lists start at 1.
    for (int textId : {160, 37236, 24534, 37237})
        addNumberedTexts(out, textId, 0, 16);
    out.push_back(getLanguageString(157));
    out.push_back(getLanguageString(32750));
    addFormattedTexts(out, 572, 1, 4);
}

void candidatesZEFOK(std::vector<XCWString>& out) {
    addNumberedTexts(out, 160, 1, 16);
    out.push_back(getLanguageString(157));
    out.push_back(getLanguageString(32750));
    addFormattedTexts(out, 565, 1, 1);
    addFormattedTexts(out, 572, 1, 3);
}

void candidatesDOMOD(std::vector<XCWString>& out) {
    addNumberedTexts(out, 160, 1, 8);
    out.push_back(getLanguageString(157));
    addFormattedTexts(out, 572, 1, 8);
}

// With pageCount 0 each sensor gets its own sheet holding a plain column. The classifier yields
// groups 0 to 8, so the higher lists stay empty.
const XCSelectionXmlCreatorCurrentTransducer::Model kPEKUN = {
    16, false, &classifyPEKUN, 0, 0, false, 15, kSensorCaption, &candidatesPEKUN};
// Two pages of eight hold 16 units, enough for the 15 paged ones. The classifier accepts units up
// to 31, and the group count of 16 cuts off those from 16 on.
const XCSelectionXmlCreatorCurrentTransducer::Model kZEFOK = {16, false,        &classifyZEFOK,  2, 15, true,
                                                              15, kUnitCaption, &candidatesZEFOK};
// Four pages of eight hold 32 units, enough for all 31. This is the one model whose rows are
// sorted by name.
const XCSelectionXmlCreatorCurrentTransducer::Model kDOMOD = {32, true,         &classifyDOMOD,  4, 31, true,
                                                              31, kUnitCaption, &candidatesDOMOD};

// The sheet font of the selections on a sheet holding the layout.
XCDriverControlTab::Sheet* addCaptionedSheet(XCDriverControlTab& tab, XCDriverLayout* layout,
                                             const XCDriverControl::XCText& caption) {
    XCDriverControlTab::Sheet* sheet = tab.addSheet(layout, L"");
    tab.addSheetTextCopy(sheet, caption);
    sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                XCDriverControlFont::Center);
    return sheet;
}

XCDriverControl::XCText textIdCaption(int textId, std::initializer_list<int> params) {
    XCWString id;
    makeStringIdW(textId, id);
    XCDriverControl::XCText caption(id.data());
    for (int param : params)
        caption.addIntegerParam(param);
    return caption;
}

} // namespace

// The model is kept by reference and has to outlive the creator; the tables passed by the derived
// classes are namespace constants. The group lists get their number here, and collect only empties
// and refills them.
XCSelectionXmlCreatorCurrentTransducer::XCSelectionXmlCreatorCurrentTransducer(
    XCDriver* driver, const XCDriverLayoutMetrics* metrics, const Model& model)
    : driver(driver), metrics(metrics), model(model), groups(static_cast<size_t>(model.groupCount)) {}

XCSelectionXmlCreatorCurrentTransducer::~XCSelectionXmlCreatorCurrentTransducer() = default;

int XCSelectionXmlCreatorCurrentTransducer::classify(const Model& model, const XCWString& name) {
    return model.classify(std::wstring(name.data()));
}

int XCSelectionXmlCreatorCurrentTransducer::build(XmlDocument& document, const SelectionTypeSet& request) {
    // Stored before the layout is built, because collect tests each variable against this mask.
    mask = request;
    XCSelectionVariableRows::writeFrame(XCSelectionDocument::createRoot(document, driver), createLayout(), 0,
                                        metrics);
    return 1;
}

void XCSelectionXmlCreatorCurrentTransducer::collect() {
    // Emptying the lists lets the layout be built again without doubling its rows.
    for (std::vector<Record>& list : groups)
        list.clear();
    // The names are copied while the table is held, then each is looked up
    // on its own, so a table rebuilt meanwhile is never walked.
    std::vector<XCWString> names =
        XCSelectionPagedRows::collectNames(driver, [](const XCVSVariable& variable) {
            return variable.getCode() != kCodeStatus && variable.getCode() != kCodeLastReadingTime &&
                   std::wcscmp(variable.getName().data(), L"STATUS") != 0 &&
                   std::wcscmp(variable.getName().data(), L"VDTTM") != 0;
        });
    // The comparison is by character, so "AI10" comes before "AI2". As rows are appended in this
    // order, it is also the row order within each group.
    if (model.byName)
        std::sort(names.begin(), names.end(),
                  [](const XCWString& a, const XCWString& b) { return std::wcscmp(a.data(), b.data()) < 0; });
    for (const XCWString& name : names) {
        // Names without a group are dropped before the driver is asked about them.
        const int group = classify(model, name);
        if (group < 0 || group >= model.groupCount)
            continue;
        Record record;
        if (XCSelectionPagedRows::offered(driver, name, mask, record))
            groups[static_cast<size_t>(group)].push_back(record);
    }
}

XCDriverLayoutVertical* XCSelectionXmlCreatorCurrentTransducer::createLayout() {
    collect();
    candidates.clear();
    model.candidates(candidates);
    // The tab is owned here until it is handed to the line below; a tab that is not shown is freed
    // on return.
    std::unique_ptr<XCDriverControlTab> tab(new XCDriverControlTab());
    if (XCDriverLayout* general = buildGroups({0}))
        XCSelectionDocument::addSheet(*tab, general, L"", kGeneralCaption);
    if (model.pageCount == 0) {
        for (int unit = 1; unit <= kPageUnits; ++unit)
            if (XCDriverLayout* sheet = buildGroups({unit}))
                XCSelectionDocument::addSheet(*tab, sheet, L"", kSensorCaption)->addIntegerParam(unit);
    } else {
        // The cursor runs on across pages, and units without rows take no place. If units 1 to 10
        // have rows except unit 3, the first page holds 1, 2 and 4 to 9, captioned with 1 and 9,
        // and the second page holds unit 10 alone.
        int cursor = 1;
        for (int page = 0; page < model.pageCount && cursor <= model.lastPagedUnit; ++page) {
            std::vector<int> units;
            for (; cursor <= model.lastPagedUnit && static_cast<int>(units.size()) < kPageUnits; ++cursor)
                if (!groups[static_cast<size_t>(cursor)].empty())
                    units.push_back(cursor);
            XCDriverLayout* sheet = buildGroups(units);
            // Null when no units were left for the page. Past this test the list is not empty, so
            // front and back may be used.
            if (sheet == nullptr)
                continue;
            if (units.size() == 1)
                XCSelectionDocument::addSheet(*tab, sheet, L"", kUnitCaption)->addIntegerParam(units.front());
            else {
                XCDriverControl::XCText* caption =
                    XCSelectionDocument::addSheet(*tab, sheet, L"", kUnitsCaption);
                caption->addIntegerParam(units.front());
                caption->addIntegerParam(units.back());
            }
        }
    }
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    // A model with single unit sheets keeps its tab even when empty; a paged model shows it only
    // if it has a sheet.
    if (model.pageCount == 0 || !tab->getSheets().empty())
        line->addControl(tab.release(), 100, true);
    line->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(line, 100);
    layout->addGap(kSizeSymbol0);
    return layout;
}

XCDriverLayout* XCSelectionXmlCreatorCurrentTransducer::buildGroups(const std::vector<int>& list) {
    std::vector<std::pair<XCDriverLayout*, int>> built;
    for (int group : list)
        if (XCDriverLayout* column = buildGroupColumn(group))
            built.emplace_back(column, group);
    // Returning here also guarantees that the list has a first element for the test below.
    if (built.empty())
        return nullptr;
    // A page with a single unit still becomes a tab when tabForUnits is set, so its sheet carries
    // the caption from groupCaption; the general group stays a plain column.
    const bool asTab = model.tabForUnits ? list.front() != 0 : list.size() > 1;
    if (!asTab) {
        // Only the first column is handed to the caller, so any others are freed here.
        for (size_t i = 1; i < built.size(); ++i)
            delete built[i].first;
        return built.front().first;
    }
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (const auto& entry : built)
        addCaptionedSheet(*tab, entry.first, groupCaption(entry.second));
    return XCSelectionPagedRows::tabFrame(tab, metrics);
}

XCDriverLayout* XCSelectionXmlCreatorCurrentTransducer::buildGroupColumn(int group) {
    const std::vector<Record>& records = groups[static_cast<size_t>(group)];
    if (records.empty())
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    for (const Record& record : records) {
        XCDriverControlCheck* caption = XCSelectionChecks::multi();
        // The caption's check carries the same variable reference as the cell beside it.
        caption->addVariable(record.reference.data());
        // The description's display text as plain text: the writer escapes
        // it once.
        caption->addText(shortened(record.text, group).data());
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(caption, 80, true);
        row->addGap(kSizeSymbol0);
        row->addControl(XCSelectionChecks::cell(record.reference), 20, true);
        row->addGap(kSizeSymbol0);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(row, kSizeSymbol4);
    }
    column->addGap(kSizeSymbol0);
    column->addGap(50);
    return column;
}

XCDriverControl::XCText XCSelectionXmlCreatorCurrentTransducer::groupCaption(int group) const {
    if (model.pageCount == 0)
        return textIdCaption(kSensorCaption, {group});
    wchar_t name[16];
    // Two digits match the form that unitOfPrefix reads: unit 5 asks for "M05NPER". The longest
    // name has seven characters and fits the buffer.
    if (group >= 1)
        std::swprintf(name, sizeof name / sizeof name[0], L"M%02dNPER", group);
    else
        std::wcscpy(name, L"NPER");
    XCDriver::VariableHandle handle = 0;
    if (!driver->getVariableHandle(name, handle))
        return XCDriverControl::XCText(L"???");
    const bool valid = driver->getVariableStatusByHandle(handle) != 0;
    XCValue value;
    // The value is read only when the status is not 0. The handle is released right after, ahead
    // of both remaining returns.
    const bool read = valid && driver->getVariableValueByHandle(handle, value);
    driver->releaseVariableHandle(handle);
    // Converting a double outside the int range is undefined, so NaN, infinities and magnitudes
    // from 2^31 on take the unit number instead. The fraction is cut off: 49.9 is shown as 49.
    if (read && std::isfinite(value.getDouble()) && std::fabs(value.getDouble()) < 2147483648.0)
        return textIdCaption(kUnitValueCaption, {static_cast<int>(value.getDouble())});
    return textIdCaption(kUnitCaption, {group});
}

XCWString XCSelectionXmlCreatorCurrentTransducer::shortened(const XCWString& description, int group) const {
    // The device's own group has no unit caption to remove.
    if (group < 1 || group > model.lastShortenedUnit)
        return description;
    XCWString tail(L" ");
    tail += formattedText(model.unitTextId, group);
    const std::wstring text(description.data());
    const std::wstring suffix(tail.data());
    // The text has to be longer than the suffix, so the head is not empty. With 20 characters and
    // a matching suffix of 7, the head is the first 13.
    if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return description;
    const std::wstring head = text.substr(0, text.size() - suffix.size());
    // The suffix is dropped only when the head is a known candidate; any other description keeps
    // its full text, even though it ends in the unit's caption.
    for (const XCWString& candidate : candidates)
        if (head == candidate.data())
            return XCWString(head.c_str());
    return description;
}

XCSelectionXmlCreatorPEKUN::XCSelectionXmlCreatorPEKUN(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorCurrentTransducer(driver, metrics, kPEKUN) {}

XCSelectionXmlCreatorZEFOK::XCSelectionXmlCreatorZEFOK(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorCurrentTransducer(driver, metrics, kZEFOK) {}

XCSelectionXmlCreatorDOMOD::XCSelectionXmlCreatorDOMOD(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorCurrentTransducer(driver, metrics, kDOMOD) {}
