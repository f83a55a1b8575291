#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlNode;

// The status images (grayed, red, green) that the regulators' views show in
// their state displays: the view creator attaches one object to its device,
// has it write the three images into its document once, then refers to
// them by their ids and sizes. The models differ only by the driver class
// they accept and the image files.
class XCSupportVariablesRegulator {
public:
    struct Model {
        bool (*accepts)(XCDriver* driver);
        const wchar_t* files[3];
        int pixels; // width and height of every image
    };

    explicit XCSupportVariablesRegulator(const Model& model);
    virtual ~XCSupportVariablesRegulator();

    // 0, storing nothing, for a null driver or one of another model; else
    // stores both and, with metrics, sets both sizes to the font height in
    // the millimetre encoding. 1.
    int attach(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    // Appends the images whose files load under parent (grayed, red, green),
    // each with a fresh id; a missing file writes nothing and leaves its id
    // empty. The sizes become at least the images' (pixels + 2). 1.
    int writeStatusImages(XmlNode* parent);

    XCDriver* getDriver() const { return driver; }
    const XCWString& getGrayedImageId() const { return grayedImageId; }
    const XCWString& getRedImageId() const { return redImageId; }
    const XCWString& getGreenImageId() const { return greenImageId; }
    int getImageWidth() const { return imageWidth; }
    int getImageHeight() const { return imageHeight; }

private:
    const Model& model;
    XCDriver* driver;
    XCWString grayedImageId;
    XCWString redImageId;
    XCWString greenImageId;
    int imageWidth;
    int imageHeight;
    const XCDriverLayoutMetrics* metrics;
};

class XCSupportVariablesBOKOS : public XCSupportVariablesRegulator {
public:
    XCSupportVariablesBOKOS();
};

class XCSupportVariablesVEBOX : public XCSupportVariablesRegulator {
public:
    XCSupportVariablesVEBOX();
};

// The ROPOD shows the VEBOX images.
class XCSupportVariablesROPOD : public XCSupportVariablesRegulator {
public:
    XCSupportVariablesROPOD();
};
