#pragma once

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The tests every model's selection callback makes before it lets a creator
// write the document, in one place:
//   1. the request must meet the driver's own selection types, else 0;
//   2. MAXMIN (bit 0) goes to the maximum/minimum creator when the model
//      has one, without further test;
//   3. unless EVENT (2), SCADA (4) or REPORT (5) is asked, the request must
//      meet the graph-and-table mask (category 4 of XCTelvaroFlags), else 0;
//   4. the normal creator writes the document.
// A model's callback finds its device (0 when the driver is not one) and
// hands it here with its creators:
//
//   int varsSelectionCallbackMAMON(XCDriver* d, XmlDocument& out, const SelectionTypeSet& s,
//                                  const XCDriverLayoutMetrics* m, const wchar_t*) {
//       return XCSelectionCallbackContract::run(d, d, out, s, m,
//           XCSelectionCallbackContract::create<XCSelectionXmlCreatorMAMON>, nullptr);
//   }
class XCSelectionCallbackContract {
public:
    typedef int (*NormalCreate)(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                                const XCDriverLayoutMetrics* metrics);
    typedef int (*MaxMinCreate)(XCDriver* device, XmlDocument& out, const XCDriverLayoutMetrics* metrics);

    enum : unsigned { kMaxMinBit = 0, kEventBit = 2, kScadaBit = 4, kReportBit = 5 };

    // driver: the driver of the request (its selection types are tested);
    // device: the model's device the creators get, null when the driver is
    // not the model's (0). maxMin may be null.
    static int run(XCDriver* driver, XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                   const XCDriverLayoutMetrics* metrics, NormalCreate normal, MaxMinCreate maxMin);

    // A creator on the stack for one call; destroyed on every way out.
    template <class Creator>
    static int create(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                      const XCDriverLayoutMetrics* metrics) {
        Creator creator(device, metrics);
        return creator.createXml(out, request);
    }
    template <class Creator>
    static int createMaxMin(XCDriver* device, XmlDocument& out, const XCDriverLayoutMetrics* metrics) {
        Creator creator(device, metrics);
        return creator.createXml(out);
    }
};
