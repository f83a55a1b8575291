#pragma once

class XCDriverLayoutMetrics;
class XmlDocument;

// The dialog with which a client asks for the period of a busy-places
// search: one captioned box holding two date-and-time pickers, bound to
// "begin" and "end" (the period parameters of the busy-places table).
// The document has the root of the variable selections but no device.
class XCSelectionXmlCreatorSearchBusyPlaces {
public:
    explicit XCSelectionXmlCreatorSearchBusyPlaces(const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorSearchBusyPlaces();

    // Always 1.
    int build(XmlDocument& document);

private:
    const XCDriverLayoutMetrics* metrics;
};

// The form of a search, built by a creator for this one call.
int createSearchBusyPlacesSelection(XmlDocument& document, const XCDriverLayoutMetrics* metrics);
