/*
 * Writes the XML page on which relay variables are picked. createXml stores the request in the
 * offer, clears the per-channel lists, has a box built per variable group and sets the boxes side
 * by side. While a group is built, each reference the offer accepts becomes a check and is also
 * noted under its channel number. The channel box is made from those lists, so it has to be built
 * after the groups although it stands first on the page.
 */
#include "selections/XCSelectionXmlCreatorRelay.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSetupSource.h"

namespace {

enum : int {
    RelaySelection_kStateCaption = 32177,
    RelaySelection_kLeakageCaption = 32165,
    RelaySelection_kDetectedCaption = 32167,
    RelaySelection_kHistoryCaption = 32209,
    RelaySelection_kGeneralCaption = 32190,
};

} // namespace

// The values follow the field order of Model. The channel count must not exceed kMaxChannels,
// because channel numbers index channelReferences directly.
const XCSelectionXmlCreatorRelay::Model XCSelectionXmlCreatorRelay::kRALON = {L"RALON", 4,    33814,
                                                                              false,    true, true};
const XCSelectionXmlCreatorRelay::Model XCSelectionXmlCreatorRelay::kTITO = {L"TITO", 8,     32190,
                                                                             true,    false, false};
const XCSelectionXmlCreatorRelay::Model XCSelectionXmlCreatorRelay::kBAGIK = {L"BAGIK", 8,     32190,
                                                                              true,     false, false};

// Compares the whole name, case included; a null type matches nothing. The result points at one of
// the static rows and must not be deleted.
const XCSelectionXmlCreatorRelay::Model* XCSelectionXmlCreatorRelay::findModel(const wchar_t* type) {
    for (const Model* model : {&kRALON, &kTITO, &kBAGIK})
        if (type != nullptr && std::wcscmp(type, model->type) == 0)
            return model;
    return nullptr;
}

// The model is kept as a reference, so the row passed in must outlive this object, as the static
// rows do. The offer starts with an empty request, which createXml replaces.
XCSelectionXmlCreatorRelay::XCSelectionXmlCreatorRelay(const Model& m, XCDriver* d,
                                                       const XCDriverLayoutMetrics* layoutMetrics)
    : model(m), driver(d), rowHeight(XCSelectionDocument::rowHeight(layoutMetrics)), hasChannels(false),
      metrics(layoutMetrics), offer(d, SelectionTypeSet()) {
    // A copy of the device's channel descriptions, so that a reload of the
    // application document never pulls them away during the request.
    const XCViewSetupSource* source = viewSetupSource();
    // Without a setup source, or when the copy fails, the flag is false and the channels get their
    // default captions.
    hasChannels = source != nullptr && source->copyDeviceChannels(d->getName(), channels);
}

XCSelectionXmlCreatorRelay::~XCSelectionXmlCreatorRelay() = default;

// Collects the offered references of one group, then lays them out as a column. It also appends
// them to channelReferences, so building the same kind twice without clearing the lists would
// enter its variables twice in the channel checks.
XCDriverControlBox* XCSelectionXmlCreatorRelay::buildGroupColumn(int kind, int captionId, bool withSelectAll,
                                                                 bool withGeneral) {
    std::vector<XCWString> rows;
    for (int n = 1; n <= model.channels; ++n) {
        XCWString mnemonic;
        buildDigitalMnemonic(mnemonic, static_cast<uint32_t>(kind), n);
        const XCWString reference = offer.referenceOf(mnemonic);
        if (!offer.offers(reference))
            continue;
        rows.push_back(reference);
        channelReferences[n].push_back(reference);
    }
    // Number 0 is the general output. It comes last in the output group and uses slot 0 of the
    // lists, which no channel takes.
    if (kind == kOutputKind && withGeneral) {
        XCWString mnemonic;
        buildDigitalMnemonic(mnemonic, kOutputKind, 0);
        const XCWString reference = offer.referenceOf(mnemonic);
        if (offer.offers(reference)) {
            rows.push_back(reference);
            channelReferences[0].push_back(reference);
        }
    }
    if (rows.empty())
        return nullptr;
    // The other groups keep an empty last row beside the general output, so
    // every group has as many rows as the output group.
    if (kind != kOutputKind && withGeneral)
        rows.push_back(XCWString());
    // Equal gaps go above, between and below the rows, so there is one more gap than rows. What
    // the division leaves is split over both ends: 8 rows give d = 9 and w = 11, so top is 0 and
    // bottom 1; 5 rows give w = 16 and 2 at each end.
    const int d = static_cast<int>(rows.size()) + 1;
    const int w = 100 / d;
    const int top = (100 - d * w) / 2;
    const int bottom = 100 - d * w - top;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    if (withSelectAll) {
        XCDriverControlCheck* selectAll = XCSelectionChecks::selectAll();
        // The padding row has no variable behind it and is left out of the select-all check.
        for (const XCWString& reference : rows)
            if (!reference.isEmpty())
                selectAll->addVariable(reference.data());
        if (model.wrapSelectAll) {
            XCDriverLayoutHorizontal* wrap = new XCDriverLayoutHorizontal(metrics);
            wrap->addGap(kSizeSymbol1);
            wrap->addControl(selectAll, 100, true);
            wrap->addGap(kSizeSymbol1);
            column->addOwnedLayout(wrap, kSizeSymbol0);
        } else {
            column->addControl(selectAll, kSizeSymbol0, true);
        }
    }
    if (top != 0)
        column->addGap(top);
    for (const XCWString& reference : rows) {
        column->addGap(w);
        // The padding row becomes a gap as high as a row, which keeps the other rows level with
        // those of the output group.
        if (reference.isEmpty())
            column->addGap(rowHeight);
        else
            column->addControl(XCSelectionChecks::cell(reference), kSizeSymbol0, true);
    }
    column->addGap(w);
    if (bottom != 0)
        column->addGap(bottom);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    XCSelectionDocument::addTextId(box, captionId);
    return box;
}

XCWString relayConfiguredChannelName(XmlDocument& channels, int n) {
    if (channels.getRoot() == nullptr)
        return XCWString();
    XmlNode* channel = channels.getRoot()->findNodeFormat(L"channel?num=%d?", n);
    if (channel == nullptr)
        return XCWString();
    XCWString description;
    channel->getChildText(description, L"description", L"");
    // The language text is data: its placeholders are filled by the safe
    // formatter, never by printf, and its length is whatever it is.
    const XCWString defaultName = XCSafeFormat::format(
        getLanguageString(XCSelectionXmlCreatorRelay::kChannelTextId), {XCSafeFormat::Param::ofInteger(n)});
    // A description equal to the default counts as not configured: for channel 3 the text is
    // filled with 3 and compared whole. buildChannelColumn then sends the text id instead of a
    // fixed string.
    if (description.equals(defaultName.data()))
        return XCWString();
    return description;
}

XCWString XCSelectionXmlCreatorRelay::channelDescription(int n) {
    if (!hasChannels)
        return XCWString();
    return relayConfiguredChannelName(channels, n);
}

// Makes a check for each channel that has at least one collected reference; a channel without any
// gets no row. Null means there was nothing to show.
XCDriverControlBox* XCSelectionXmlCreatorRelay::buildChannelColumn(bool alignSelectAll, bool withGeneral) {
    std::vector<XCDriverControlCheck*> checks;
    for (int n = 1; n <= model.channels; ++n) {
        if (channelReferences[n].empty())
            continue;
        XCDriverControlCheck* check = XCSelectionChecks::multi();
        const XCWString description = channelDescription(n);
        if (!description.isEmpty()) {
            check->addText(description.data());
        } else {
            // The client names the channel itself from the language table.
            XCWString id;
            makeStringIdW(kChannelTextId, id);
            XCDriverControl::XCText text(id.data());
            text.addIntegerParam(n);
            check->addTextCopy(text);
        }
        XCSelectionChecks::addAll(check, channelReferences[n]);
        checks.push_back(check);
    }
    if (withGeneral && !channelReferences[0].empty()) {
        XCDriverControlCheck* general = XCSelectionChecks::headerTextId(RelaySelection_kGeneralCaption);
        XCSelectionChecks::addAll(general, channelReferences[0]);
        checks.push_back(general);
    }
    if (checks.empty())
        return nullptr;
    // The same spacing sum as in buildGroupColumn, so that equal row counts give equal row
    // positions.
    const int m = static_cast<int>(checks.size()) + 1;
    const int w = 100 / m;
    const int top = (100 - m * w) / 2;
    const int bottom = 100 - m * w - top;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // Stands in for the line that the select-all check takes in the group columns.
    if (alignSelectAll)
        column->addGap(rowHeight);
    if (top != 0)
        column->addGap(top);
    for (XCDriverControlCheck* check : checks) {
        column->addGap(w);
        column->addControl(check, kSizeSymbol0, true);
    }
    column->addGap(w);
    if (bottom != 0)
        column->addGap(bottom);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    box->hide = true;
    box->addText(L"X");
    return box;
}

int XCSelectionXmlCreatorRelay::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    // The request must be set before the first offers call below. The lists are emptied because a
    // second call on this object would otherwise add to the references of the first.
    offer.setRequest(request);
    for (std::vector<XCWString>& list : channelReferences)
        list.clear();
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    std::vector<XCDriverControlBox*> groups;
    XCDriverControlBox* channelColumn = nullptr;
    if (request.meets(XCTelvaroFlags::instance().getMask(4))) {
        groups.push_back(buildGroupColumn(kLeakageKind, RelaySelection_kLeakageCaption, true, false));
        if (model.withHistoryGroup)
            groups.push_back(buildGroupColumn(kHistoryKind, RelaySelection_kHistoryCaption, true, false));
        channelColumn = buildChannelColumn(true, false);
    } else {
        XCWString general;
        buildDigitalMnemonic(general, kOutputKind, 0);
        // Settled before a group is built, because the groups ahead of the output group already
        // need to know whether to add the padding row.
        const bool withGeneral = offer.offers(offer.referenceOf(general));
        groups.push_back(buildGroupColumn(kStateKind, RelaySelection_kStateCaption, false, withGeneral));
        groups.push_back(buildGroupColumn(kLeakageKind, RelaySelection_kLeakageCaption, false, withGeneral));
        groups.push_back(
            buildGroupColumn(kDetectedKind, RelaySelection_kDetectedCaption, false, withGeneral));
        groups.push_back(buildGroupColumn(kOutputKind, model.outputCaptionId, false, withGeneral));
        channelColumn = buildChannelColumn(false, withGeneral);
    }
    std::vector<XCDriverControlBox*> columns;
    if (channelColumn != nullptr)
        columns.push_back(channelColumn);
    // Groups without an offered variable came back as null and drop out, so the width is shared
    // among the boxes that are really shown.
    for (XCDriverControlBox* group : groups)
        if (group != nullptr)
            columns.push_back(group);
    XCDriverLayoutHorizontal row(metrics);
    if (columns.empty()) {
        row.addGap(100);
    } else {
        // The first column takes what the division leaves: 3 columns give w = 33 and rest = 1,
        // hence widths of 34, 33 and 33.
        const int n = static_cast<int>(columns.size());
        const int w = 100 / n;
        const int rest = 100 - n * w;
        row.addGap(kSizeSymbol0);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (model.halfGapBetweenColumns) {
                if (i > 0)
                    row.addGap(kSizeSymbol1);
            } else {
                row.addGap(kSizeSymbol0);
            }
            row.addControl(columns[i], i == 0 ? w + rest : w, true);
        }
        row.addGap(kSizeSymbol0);
    }
    // The row is a local object, so it goes in through addLayout, not addOwnedLayout as the heap
    // layouts do, and it must exist until writeXml has run.
    XCDriverLayoutVertical vertical(metrics);
    vertical.addGap(kSizeSymbol0);
    vertical.addLayout(&row, 100);
    vertical.addGap(kSizeSymbol0);
    vertical.writeXml(root);
    return 1;
}
