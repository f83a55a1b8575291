#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCXmlCreatorView.h"

#include <vector>

class XmlNode;

// The device view of the SOSUALARM alarm-input module: the status line and
// one box of its fifty inputs in three columns, each input with its
// description, its value and a status image, grey while the input is 0 and
// lit otherwise. The page is the same in both forms.
class XCViewXmlCreatorSOSUALARM : public XCXmlCreatorView {
public:
    static const int kInputs = 50;
    // Rows per column: the first two take 17 each, the third the rest.
    static const int kColumnRows = 17;

    XCViewXmlCreatorSOSUALARM(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorSOSUALARM() override;

    // The document: the status alone while the module is not read yet,
    // else the two status images and the page. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The row of input n ("DI" n), owned by the caller; null when its
    // variable does not bind.
    XCDriverLayout* buildInputRow(int n);
    // The box of the rows (taken) in three columns: rows 1-17, 18-34 and
    // 35 on by their place in the list, however many there are; null for
    // none. Records the first column's natural size.
    XCDriverControl* buildInputsBox(const XCWString& caption, std::vector<XCDriverLayout*>& rows);
    // The rows and the box under root. 1.
    int buildPage(XmlNode* root);

    const XCWString& getStatusOnImageId() const { return statusOnImageId; }
    const XCWString& getStatusGrayedImageId() const { return statusGrayedImageId; }
    XCDriverLayout::NaturalSize getFirstColumnSize() const { return firstColumnSize; }

private:
    XCWString statusOnImageId;
    XCWString statusGrayedImageId;
    int statusImageWidth;
    int statusImageHeight;
    XCDriverLayout::NaturalSize firstColumnSize;
};
