/*
 * Makes the check boxes of the selection documents from two bases: cell, which holds one variable,
 * and multi, which is flagged to stand for several. The captioned and toggling kinds start from
 * one of these and add text, images or references. Each function that makes a check returns a new
 * object, which the caller must place in a layout or delete.
 */
#include "selections/XCSelectionChecks.h"

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"

XCDriverControlCheck* XCSelectionChecks::cell(const XCWString& reference) {
    XCDriverControlCheck* check = new XCDriverControlCheck();
    check->addVariable(reference.data());
    return check;
}

XCDriverControlCheck* XCSelectionChecks::cellByRule(CellRule rule, const XCWString& reference, int outcome) {
    if (outcome == XCSelectionOffer::Missing)
        return nullptr;
    // An outcome that is neither Missing nor Selectable means that the variable exists but cannot
    // be chosen; the rule decides what such a variable shows.
    const bool selectable = outcome == XCSelectionOffer::Selectable;
    if (rule == OnlySelectable && !selectable)
        return nullptr;
    XCDriverControlCheck* check = new XCDriverControlCheck();
    // For an existing variable that is not selectable, DisabledWith keeps the reference on the
    // disabled check, while DisabledWithout leaves the check with no variable.
    if (selectable || rule == DisabledWith)
        check->addVariable(reference.data());
    check->enabled = selectable;
    return check;
}

XCDriverControlCheck* XCSelectionChecks::described(const XCWString& reference, const char* description) {
    XCDriverControlCheck* check = cell(reference);
    XCSelectionDocument::setFont(check, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                                 XCDriverControlFont::Center);
    // A null description becomes empty text, so the check is still made, without a visible
    // caption.
    check->addTextFromXml(description != nullptr ? description : "");
    check->horizontalAlign = XCDriverControlFont::Left;
    return check;
}

XCDriverControlCheck* XCSelectionChecks::multi() {
    XCDriverControlCheck* check = new XCDriverControlCheck();
    check->isMulti = true;
    return check;
}

XCDriverControlCheck* XCSelectionChecks::rowToggle(const std::vector<XCWString>& references,
                                                   const XCSelectionCheckImages& images) {
    XCDriverControlCheck* check = multi();
    check->checkedImageId = images.checkId;
    check->uncheckedImageId = images.uncheckId;
    // An empty list is accepted and gives a toggle that holds nothing; disabling it is left to the
    // caller.
    addAll(check, references);
    return check;
}

XCDriverControlCheck* XCSelectionChecks::selectAll() {
    return headerTextId(kSelectAllTextId);
}

XCDriverControlCheck* XCSelectionChecks::header(const wchar_t* caption) {
    XCDriverControlCheck* check = multi();
    check->addText(caption);
    return check;
}

XCDriverControlCheck* XCSelectionChecks::headerTextId(int textId) {
    XCDriverControlCheck* check = multi();
    XCSelectionDocument::addTextId(check, textId);
    return check;
}

void XCSelectionChecks::addAll(XCDriverControlCheck* check, const std::vector<XCWString>& references) {
    for (const XCWString& reference : references)
        check->addVariable(reference.data());
}
