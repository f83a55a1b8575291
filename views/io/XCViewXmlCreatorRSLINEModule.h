#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverRSLineModule;

// The base of the module views of a line of modules: what one module shows
// on its sheet of the line gateway's view. A module view builds no document
// of its own (createXml stays the base's, building nothing): the gateway's
// view asks it first to write the images it needs into the gateway's
// document (moduleStatusImage), then for the sheet's layout
// (moduleContent). Every variable of a module view is named through the
// line device: "<owner>.<module>.<code>".
//
// The base holds the owner's name, writes the three status images and
// builds the module's status row.
class XCViewXmlCreatorRSLINEModule : public XCXmlCreatorView {
public:
    typedef SStatusImage SImageData;

    ~XCViewXmlCreatorRSLINEModule() override;

    // The sheet's layout, owned by the caller; analog: the gateway's view is
    // in the ANALOG form.
    virtual XCDriverLayout* moduleContent(bool analog) = 0;
    // Writes the green, red and grey status images as "image" children of
    // element (the root of the gateway's document) and keeps their ids and
    // sizes; a missing file leaves its entry empty. Derived views add their
    // own images after these.
    virtual void moduleStatusImage(XmlNode* element);

    // [gap 20, label (24557, ": ") 30, gap S1, status display 30, gap 20]
    // on the module's "STATUS": green for 1 (tooltip "OK"), red for 18, 66
    // and 34 (tooltips 186, 188, 24511), grey for 4 (33067), otherwise the
    // bold text 33989. Null when "STATUS" does not bind.
    XCDriverLayout* buildStatusRow();

    XCDriverRSLineModule* getModule() const { return module; }
    const XCWString& getOwnerName() const { return ownerName; }
    const SImageData& getStatusImage(int which) const { return statusImages[which]; }

protected:
    // The owner's name is set by the derived views (empty without owner).
    XCViewXmlCreatorRSLINEModule(XCDriver* owner, XCDriverRSLineModule* module,
                                 const XCDriverLayoutMetrics* metrics);

    // "<owner>.<module>.<code>".
    XCWString moduleVariableId(const XCWString& code) const;

    XCDriverRSLineModule* module;
    XCWString ownerName;
    SImageData statusImages[3];
};
