#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayoutMetrics;

// The variable selection of the earth-leakage and differential relays: one
// row of boxes across the page, a box per variable group holding one check
// per channel, beside a hidden box of per-channel checks that select all of
// a channel's variables at once. The relay models differ only by the row
// of the model table they are built with.
class XCSelectionXmlCreatorRelay {
public:
    struct Model {
        const wchar_t* type;
        int channels;
        // Caption of the relay-output group and of the general output.
        int outputCaptionId;
        // Graph and table requests also list the "HST" group.
        bool withHistoryGroup;
        // The select-all check of a group sits between half gaps.
        bool wrapSelectAll;
        // Columns with a half gap between neighbours (else a small gap
        // before each).
        bool halfGapBetweenColumns;
    };
    static const Model kRALON;
    static const Model kTITO;
    static const Model kBAGIK;
    // The model of a relay type name; null for any other type.
    static const Model* findModel(const wchar_t* type);

    enum : int {
        kMaxChannels = 8,
        kStateKind = 65,
        kLeakageKind = 7,
        kDetectedKind = 69,
        kOutputKind = 55,
        kHistoryKind = 70,
        kChannelTextId = 32147,
    };

    XCSelectionXmlCreatorRelay(const Model& model, XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorRelay();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    // Owned by the caller; null when no channel offers the group.
    XCDriverControlBox* buildGroupColumn(int kind, int captionId, bool withSelectAll, bool withGeneral);
    // Reads the channel lists the group columns filled; build it last.
    XCDriverControlBox* buildChannelColumn(bool alignSelectAll, bool withGeneral);

    // The caption of channel n: its description in the application
    // document, unless empty or equal to the default name the language
    // table gives; empty for the default name.
    XCWString channelDescription(int n);

private:
    const Model& model;
    XCDriver* driver;
    std::vector<XCWString> channelReferences[kMaxChannels + 1];
    int rowHeight;
    XmlDocument channels;
    bool hasChannels;
    const XCDriverLayoutMetrics* metrics;
    XCSelectionOffer offer;
};

// The configured name of relay channel n in a copy of the device's
// "channels" element (XCViewSetupSource::copyDeviceChannels): the
// "description" of the "channel" whose "num" is n, empty when there is none
// or when it only repeats the default name the language table gives the
// channel (text 32147 filled with n by the safe formatter). The relay views
// and selections name their channels by this one rule.
XCWString relayConfiguredChannelName(XmlDocument& channels, int n);

// The RALON relay (4 channels).
class XCSelectionXmlCreatorRALON : public XCSelectionXmlCreatorRelay {
public:
    XCSelectionXmlCreatorRALON(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCSelectionXmlCreatorRelay(kRALON, driver, metrics) {}
};

// The TITO relay (8 channels).
class XCSelectionXmlCreatorTITO : public XCSelectionXmlCreatorRelay {
public:
    XCSelectionXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCSelectionXmlCreatorRelay(kTITO, driver, metrics) {}
};

// The BAGIK relay (8 channels), built as the TITO.
class XCSelectionXmlCreatorBAGIK : public XCSelectionXmlCreatorRelay {
public:
    XCSelectionXmlCreatorBAGIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCSelectionXmlCreatorRelay(kBAGIK, driver, metrics) {}
};
