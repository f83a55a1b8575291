#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of a GASOL capacitor-bank regulator: one page under the status
// row with the measurements (values in the TEXT form, bars in the ANALOG
// form), the energy quadrant, the alarm output and code, and the fourteen
// capacitor steps. Before the first reading only the status strip.
class XCViewXmlCreatorGASOL : public XCXmlCreatorView {
public:
    // The image cell starts at one font height.
    XCViewXmlCreatorGASOL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGASOL() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    XCDriverControl* buildMeasuresBox(bool analog);
    XCDriverControl* buildQuadrantBox();
    XCDriverControl* buildAlarmBox();
    XCDriverControl* buildStepsBox();
    // One measurement row; built also when the variable is missing (factor
    // and decimals 0, no unit).
    XCDriverLayout* buildMeasureRow(const SVariableData& group, bool analog);

    enum Image {
        StatusGrayed,
        StatusOn,
        StatusDisabled,
        EnergyCapacitive,
        EnergyInductive,
        EnergyNone,
        kImages
    };
    XCWString images[kImages];
    int cellWidth;
    int cellHeight;

protected:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override { buildView(root, false); }
    void buildAnalogView(XmlNode* root) override { buildView(root, true); }

private:
    void buildView(XmlNode* root, bool analog);
    // An image widget between gaps of 50 %, of the cell's height.
    XCDriverLayout* cellColumn(XCDriverControl* image) const;
    // A captioned box (caption font) holding layout.
    XCDriverControl* newBox(int captionId, XCDriverLayout* layout) const;
    // An image condition: on value shows onImage, any other value the
    // default image.
    XCDriverControl* newStatusCondition(const XCWString& id) const;
};
