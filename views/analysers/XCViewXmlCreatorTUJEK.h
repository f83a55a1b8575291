#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverDeviceTUJEK;
class XCDriverLayout;

// The view of the TUJEK multi-circuit analyser and of its REZI edition (one
// document for both): one set of voltages and four circuits, each either
// three-phase or split into three single-phase sub-circuits. TEXT: a tab of
// the instantaneous, maximum and minimum pages, each with the voltages and a
// tab of one sheet per circuit or sub-circuit, and the voltage and current
// harmonics; ANALOG: bars of the voltages and the frequency, the circuit tab
// of bar sheets, the voltage harmonics and the outputs.
//
// The circuit modes and names are copied from the driver once per request,
// under its lock, before anything is built.
class XCViewXmlCreatorTUJEK : public XCXmlCreatorView {
public:
    XCViewXmlCreatorTUJEK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorTUJEK() override;

    // Always 1; a device whose circuits could not be read gets the frame
    // alone.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // ---- rows and boxes (kind: 0 instantaneous, 1 maximum, 2 minimum) ----

    // A row of a circuit (circuit "C1" to "C4", empty for device-wide
    // rows); null for a phase range outside 0..3 or without any variable.
    XCDriverLayout* buildCircuitValueRow(SVariableData& group, const XCWString& circuit, int highlight,
                                         bool subCircuits);
    // The consumed and generated energy of a three-phase circuit in one row.
    XCDriverLayout* buildEnergyPairRow(SVariableData& group, const XCWString& circuit);
    XCDriverControl* buildVoltageBox(int kind);
    XCDriverControl* buildCurrentBox(int kind, const XCWString& circuit, int highlight);
    XCDriverControl* buildEnergyBox(int kind, const XCWString& circuit, int highlight, bool single,
                                    bool generated);
    XCDriverControl* buildPowerBox(int kind, bool generated, const XCWString& circuit, int highlight);
    XCDriverControl* buildMaxDemandBox(int kind, bool generated, const XCWString& circuit, int highlight);
    XCDriverControl* buildDigitalOutputsBox(int kind);

    // ---- text form ----
    XCDriverLayout* buildTextKindPage(int kind);
    XCDriverLayout* buildTextCircuitSheet(int kind, const XCWString& circuit, int subCircuit);
    XCDriverLayout* buildVoltageHarmonicsSheet();
    XCDriverLayout* buildCurrentHarmonicsSheet();

    // ---- analog form ----
    XCDriverLayout* buildAnalogCircuitSheet(const XCWString& circuit, int subCircuit);
    // The kit's bar box, bar-pair box and harmonic bars of one circuit
    // (empty: the device-wide ones) with the highlighted sub-circuit.
    XCDriverControl* buildBarBox(SVariableData& group, const XCWString& circuit, int highlight);
    XCDriverControl* buildBarPairBox(const SVariableData& group, const XCWString& circuit, int highlight);
    XCDriverControl* buildHarmonicBarsBox(bool voltage, const XCWString& circuit);

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    // The tab of one sheet per three-phase circuit or single-phase
    // sub-circuit: the text sheets of kind, or (kind -1) the analog sheets.
    XCDriverControl* buildCircuitTab(int kind);
    // The circuit index (0..3) of "C1" to "C4"; -1 for any other code.
    static int circuitIndex(const XCWString& circuit);
    // The name label of a circuit's sheet.
    XCDriverControl* newCircuitNameLabel(int circuit, int subCircuit) const;
    // A hidden header box of the four columns of a circuit.
    XCDriverControl* newCircuitHeaderBox(bool single);

    XCDriverDeviceTUJEK* driver;
    // Copied from the driver by createXml before any builder runs.
    bool singlePhaseFlags[4];
    XCWString circuitNames[4][3];
    bool circuitsRead;
};
