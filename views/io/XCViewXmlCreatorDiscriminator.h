#pragma once

#include "views/io/XCViewXmlCreatorVirtualDevice.h"

class XCDriverVirtualDiscriminator;

// The view of a discriminator ("R$DISC"): under the status line, a table
// of its day types and a table of its hour types (or of its conditions),
// one row per type with its colour swatch, its state as an image and its
// times as "HH:MM:SS". A discriminator by conditions shows the NAME, STATE
// and TACT columns, one by hour types also TDEACT and TREACT. A notice
// when neither table has a row. Always of type "TEXT"; a device not read
// yet shows its status line alone.
class XCViewXmlCreatorDiscriminator : public XCViewXmlCreatorVirtualDevice {
public:
    XCViewXmlCreatorDiscriminator(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorDiscriminator() override;

    // 1 in every case.
    int createXml(XmlDocument& document, const XCWString& type) override;
    // The three state images under root; 1.
    int writeStateImages(XmlNode* root);
    // The page under root; 1.
    int buildPage(XmlNode* root);
    // The tables; null without a row.
    XCDriverControl* buildDayTable();
    XCDriverControl* buildHourTable();

    // The number the leading hexadecimal digits of the text give (a sign
    // and "0x" allowed); 0 without digits.
    static int parseHex(const XCWString& text);

private:
    // A table of rows ids (their swatch colours beside them) over the
    // variables "<prefix><id>.<column>" of the first columns.
    XCDriverControl* buildTable(const std::vector<XCWString>& ids, const std::vector<XCWString>& colours,
                                const wchar_t* prefix, int columns, int captionId);

    XCDriverVirtualDiscriminator* m_discriminator;
};
