#pragma once

#include <initializer_list>

#include "views/meters/XCViewXmlCreatorMeter.h"

// The frame of the billing meters' views (KOVU, HEMUN): the two marker
// images written ahead of the layout, and the contract page of one
// contract: a table of the contract's energy registers, one row per tariff
// and a total row, one column per energy kind, with a "selected" marker at
// the tariff the meter applies now (TC<c>) and a green marker above the
// columns of the quadrant it measures in now (QUAD).
class XCViewXmlCreatorBillingMeter : public XCViewXmlCreatorMeter {
public:
    // One energy column of a contract page: the magnitude, the header
    // caption (text id and literal suffix or null), the QUAD ranges that
    // light its green marker (count of them) and the marker's horizontal
    // alignment.
    struct ContractColumn {
        int magnitude;
        int captionId;
        const wchar_t* suffix;
        int quadrantRanges[2][2];
        int quadrantRangeCount;
        int markerAlign;
    };
    struct BillingModel {
        const wchar_t* selectedImage;
        const wchar_t* greenImage;
        const wchar_t* contractIcon;
        int tariffs;
        int columnWidth;
    };

    XCViewXmlCreatorBillingMeter(XCDriver* device, const XCDriverLayoutMetrics* metrics,
                                 const BillingModel& model);

    XCDriverLayout* buildContractPage(int contract);
    XCDriverLayout* buildTariffRow(int contract, int tariff);
    // Null without the green image.
    XCDriverLayout* buildQuadrantRow(int contract);

    const XCWString& getSelectedImageId() const { return selectedImageId; }
    const XCWString& getGreenImageId() const { return greenImageId; }

    // The marker images, then the TEXT or the ANALOG body.
    void buildBody(XmlNode* root, bool analog) override;
    // The instant values of value kind 0 (the page of the TEXT form).
    virtual XCDriverLayout* buildInstantPage(int kind) = 0;

protected:
    virtual void buildAnalogBody(XmlNode* root) = 0;
    // TEXT: the status row above a tab of the instant page and the shown
    // contracts' pages.
    void buildTextBody(XmlNode* root);
    // ANALOG: the status row, the three rows of bar boxes (null boxes left
    // out, an empty row with them), the energy box, the outputs row and the
    // tab of the shown contracts' pages, when there is one.
    void writeAnalogBody(XmlNode* root, std::initializer_list<XCDriverControl*> first,
                         std::initializer_list<XCDriverControl*> second,
                         std::initializer_list<XCDriverControl*> third, XCDriverControl* energy,
                         XCDriverControl* outputs);
    // The quadrant energies carry their quadrant (" 1Q" ...) after the
    // caption.
    void rowCaption(const RowLayout& row, int index, SVariableData& group) override;
    // The columns of the contract's page.
    virtual const ContractColumn* contractColumns(int contract, int& count) const = 0;
    // "image" elements of the two markers under root, with their sizes.
    void writeMarkerImages(XmlNode* root);
    // The contract sheets of the shown contracts, appended to sheets.
    void addContractSheets(std::vector<SheetLayout>& sheets);
    virtual bool isContractShown(int contract) const = 0;

    const BillingModel& billing;
    XCWString selectedImageId;
    XCWString greenImageId;
    int selectedImageWidth = 0;
    int selectedImageHeight = 0;
    int greenImageWidth = 0;
    int greenImageHeight = 0;
};
