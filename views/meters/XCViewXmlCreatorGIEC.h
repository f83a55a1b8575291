#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// The view of the generic IEC 870-5-102 utility meter (GIEC, or the meter
// of a GIECRS or GIECTCP container): for the load curve and for the bills,
// the dates of the last and of the next download and a button that asks
// for a download now; each box enabled by the device's download
// configuration in the application document. TEXT and ANALOG are the same.
class XCViewXmlCreatorGIEC : public XCViewXmlCreatorMeter {
public:
    // One download box.
    struct DownloadBox {
        const wchar_t* configElement;
        const wchar_t* lastVariable;
        const wchar_t* nextVariable;
        const wchar_t* forceVariable;
        int confirmationId;
        int captionId;
    };
    static const DownloadBox kCurve;
    static const DownloadBox kBill;

    XCViewXmlCreatorGIEC(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;
    XCDriverControl* buildCurveBox();
    XCDriverControl* buildBillBox();
    // Label and TEXT value of the device's variable; null when it does not
    // bind.
    XCDriverLayout* buildDateRow(const wchar_t* variable, int captionId, bool enabled);
    // "enabled" of the element under the device's "downloadCfg" is exactly
    // "T"; a missing device, element or text is disabled.
    bool isDownloadEnabled(const wchar_t* element) const;

private:
    XCDriverControl* buildDownloadBox(const DownloadBox& box);
};
