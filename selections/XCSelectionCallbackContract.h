#pragma once

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The tests every model's selection callback makes before it lets a creator
// write the document, in one place for every view family:
//   1. the request must meet the driver's own selection types, else 0;
//   2. MAXMIN (bit 0) goes to the maximum/minimum creator when the model
//      has one, without further test; a model without one handles MAXMIN
//      like any other kind, so MAXMIN alone fails the next test and MAXMIN
//      beside another kind gets the normal document;
//   3. unless one of the model's exempt kinds is asked (EVENT (2), SCADA (4)
//      and REPORT (5) for most models), the request must meet the
//      graph-and-table mask (category 4 of XCTelvaroFlags), else 0;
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

    // The kinds (bits of the request's low word) that skip the
    // graph-and-table test: EVENT, SCADA and REPORT for most models; SCADA
    // and REPORT where EVENT must meet it like any other kind; EVENT,
    // FORCED (3), SCADA and REPORT for the models whose selection also
    // picks forced values; SCADA alone for the models whose event and
    // report selections must meet it too; MAXMIN besides EVENT, SCADA and
    // REPORT for the models without a maximum/minimum creator whose normal
    // document serves MAXMIN; every request for the models
    // whose selection is tested against the driver's own types only.
    enum Exempt : unsigned {
        ExemptEventScadaReport = 0x34u,
        ExemptScadaReport = 0x30u,
        ExemptEventForcedScadaReport = 0x3Cu,
        ExemptScada = 0x10u,
        ExemptMaxMinEventScadaReport = 0x35u,
        ExemptAll = 0xFFFFFFFFu
    };

    // driver: the driver of the request (its selection types are tested, a
    // container's own); device: the model's device the creators get, null
    // when the driver is not the model's (0). maxMin is null for a model
    // without a maximum/minimum creator. 0 without metrics.
    static int run(XCDriver* driver, XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                   const XCDriverLayoutMetrics* metrics, NormalCreate normal, MaxMinCreate maxMin,
                   Exempt exempt = ExemptEventScadaReport);

    // Step 1 alone: whether the request meets the driver's own selection
    // types (false for a null driver).
    static bool meetsDriverTypes(XCDriver* driver, const SelectionTypeSet& request);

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
    // The same for the creators whose operation is named build.
    template <class Creator>
    static int build(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                     const XCDriverLayoutMetrics* metrics) {
        Creator creator(device, metrics);
        return creator.build(out, request);
    }
    template <class Creator>
    static int buildMaxMin(XCDriver* device, XmlDocument& out, const XCDriverLayoutMetrics* metrics) {
        Creator creator(device, metrics);
        return creator.build(out);
    }
};
