#include "selections/XCSelectionXmlCreatorZM.h"

#include <string>

#include "foundation/sys/logMessage.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const wchar_t* const kZmSelectionUnit = L"XCSelectionXmlCreatorZM";

enum : int { kZmPlugCaptionId = 24512, kZmCaptionWidth = 34, kZmPlugWidth = 33 };

} // namespace

const XCSelectionXmlCreatorZM::Row XCSelectionXmlCreatorZM::zmSelectionRows[] = {
    {L"AE", 24500},        {L"AEP", 24525},     {L"API", 24501},  {L"CC", 24505},     {L"DI", 35187},
    {L"STATE", 24556},     {L"TAG", 24516},     {L"DO", 35193},   {L"RST", 24544},    {L"RSTP", 24544},
    {L"BEGINDATE", 24536}, {L"ENDDATE", 24537}, {L"TIME", 24539}, {L"TMEKES", 35212}, {nullptr, 0},
};

XCSelectionXmlCreatorZM::XCSelectionXmlCreatorZM(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), rowHeight(XCSelectionDocument::rowHeight(m)), metrics(m), offer(d, SelectionTypeSet()) {}

XCSelectionXmlCreatorZM::~XCSelectionXmlCreatorZM() = default;

XCDriverLayoutHorizontal* XCSelectionXmlCreatorZM::buildRow(const Row& entry) {
    // Progress lines are for debugging: one per row of every request.
    logMessage(LogDebug, L"CREATING VAR SELECTION %ls", kZmSelectionUnit);
    XCDriverControlCheck* cells[kPlugs] = {};
    std::vector<XCWString> references;
    for (int plug = 1; plug <= kPlugs; ++plug) {
        const XCWString reference =
            offer.referenceOf((std::wstring(entry.prefix) + std::to_wstring(plug)).c_str());
        const XCSelectionOffer::Outcome outcome = offer.test(reference);
        if (outcome == XCSelectionOffer::Missing)
            continue;
        if (outcome == XCSelectionOffer::NotSelectable) {
            logMessage(LogDebug, L"INFO: NO FLAG DEFINED");
            continue;
        }
        cells[plug - 1] = XCSelectionChecks::cell(reference);
        references.push_back(reference);
        plugReferences[plug - 1].push_back(reference);
    }
    if (references.empty()) {
        logMessage(LogWarning, L"ERROR: CREATING SELECTION %ls:%d", kZmSelectionUnit, __LINE__);
        return nullptr;
    }
    XCDriverControlCheck* label = XCSelectionChecks::headerTextId(entry.textId);
    XCSelectionChecks::addAll(label, references);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, kZmCaptionWidth, true);
    for (XCDriverControlCheck* cell : cells) {
        row->addGap(kSizeSymbol0);
        if (cell != nullptr)
            row->addControl(cell, kZmPlugWidth, true);
        else
            row->addGap(kZmPlugWidth);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayoutVertical* XCSelectionXmlCreatorZM::buildVarsLayout() {
    logMessage(LogDebug, L"CREATING VARS LAYOUT %ls", kZmSelectionUnit);
    for (std::vector<XCWString>& list : plugReferences)
        list.clear();
    std::vector<XCDriverLayoutHorizontal*> rows;
    for (const Row* entry = zmSelectionRows; entry->prefix != nullptr; ++entry)
        if (XCDriverLayoutHorizontal* row = buildRow(*entry))
            rows.push_back(row);
    if (rows.empty()) {
        logMessage(LogWarning, L"ERROR: ZERO SIZE LAYOUT %ls:%d", kZmSelectionUnit, __LINE__);
        return nullptr;
    }
    // Built after the rows, whose references the plug headers hold, but
    // shown above them; a plug without references keeps its header.
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(kZmCaptionWidth);
    for (int plug = 1; plug <= kPlugs; ++plug) {
        XCDriverControlCheck* plugHeader = XCSelectionChecks::headerTextId(kZmPlugCaptionId);
        plugHeader->addText(L" ");
        plugHeader->addNumberText(plug, 0, false, 0, 0);
        XCSelectionChecks::addAll(plugHeader, plugReferences[plug - 1]);
        header->addGap(kSizeSymbol0);
        header->addControl(plugHeader, kZmPlugWidth, true);
    }
    header->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* table = new XCDriverLayoutVertical(metrics);
    table->addGap(50);
    table->addGap(kSizeSymbol0);
    table->addOwnedLayout(header, rowHeight);
    for (XCDriverLayoutHorizontal* row : rows) {
        table->addGap(kSizeSymbol0);
        table->addOwnedLayout(row, rowHeight);
    }
    table->addGap(kSizeSymbol0);
    table->addGap(50);
    return table;
}

int XCSelectionXmlCreatorZM::build(XmlDocument& document, const SelectionTypeSet& request) {
    logMessage(LogDebug, L"CREATING SELECTION %ls", kZmSelectionUnit);
    mask = request;
    offer.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverLayoutHorizontal* table = new XCDriverLayoutHorizontal(metrics);
    table->addGap(kSizeSymbol0);
    table->addOwnedLayout(buildVarsLayout(), 100);
    table->addGap(kSizeSymbol0);
    XCSelectionDocument::writePageFrame(root, table, metrics);
    return 1;
}
