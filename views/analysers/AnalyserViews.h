#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/DriverTable.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The analysers' view and variable-selection callbacks, as one table of
// models: each row names the model's type codes, how the model's device is
// found behind a driver (the device class, or a container's inner device),
// the view creator, the selection creators and the selection rule. The
// callbacks of every row run the same steps (runAnalyserView,
// runAnalyserSelection); each model has its row.

// Both rules are the one selection rule of XCSelectionCallbackContract, which
// every view family's selection callback runs.
enum AnalyserSelectionRule {
    // Types the driver supports must meet the request; MAXMIN builds the
    // maximum/minimum selection when the row has a creator for it (without
    // one MAXMIN is one kind among others); outside EVENT, SCADA and REPORT
    // requests the request must meet the graph-or-table mask.
    AnalyserSelectionCommon = 0,
    // No maximum/minimum branch; only SCADA and REPORT are exempt from the
    // graph-or-table mask.
    AnalyserSelectionNoMaxMin = 1,
};

struct AnalyserViewModel {
    const wchar_t* model;
    unsigned codes[4];
    int codeCount;
    // The model's device behind the driver the request named; null when the
    // driver is neither the model's device nor an accepted container of it.
    XCDriver* (*deviceOf)(XCDriver* driver);
    // Builds the model's view creator for the device and runs createXml.
    int (*createView)(XCDriver* device, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics);
    int (*createSelection)(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                           const XCDriverLayoutMetrics* metrics);
    int (*createMaxMinSelection)(XCDriver* device, XmlDocument& out, const XCDriverLayoutMetrics* metrics);
    AnalyserSelectionRule rule;
    // The callbacks stored for every code of the row.
    ViewXmlCallback viewCallback;
    VarsSelectionCallback selectionCallback;
    // The streaming view (the view written as text into the response), for
    // the models whose view is streamed; null for the others.
    ViewStreamCallback streamCallback = nullptr;
    // The view creator gets the driver the request named (a container
    // itself, which answers for its inner device) instead of the model's
    // device behind it; for views that show what belongs to the container.
    bool viewOfNamedDriver = false;
    // The set-up page of the model (readSetup); null for none.
    ReadSetupCallback readSetupCallback = nullptr;
    // The writer of that page's posted set-up (writeSetup); null for none.
    WriteSetupCallback writeSetupCallback = nullptr;
};

// The row of the model, null when the table has none.
const AnalyserViewModel* findAnalyserViewModel(const wchar_t* model);

// The view of the model's device behind driver: 0 when there is none,
// else the creator's result.
int runAnalyserView(const AnalyserViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
                    const XCDriverLayoutMetrics* metrics);
// The selection after the row's gates (see AnalyserSelectionRule), through
// XCSelectionCallbackContract::run: 0 when a gate refuses, else the chosen
// creator's result.
int runAnalyserSelection(const AnalyserViewModel& row, XCDriver* driver, XmlDocument& out,
                         const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics);

// The callbacks of each model (the view callbacks read only the driver, the
// document, the type and the metrics) and the registration of its row.
// BABA: the device itself, or the inner device of its TCP container.
XCDriver* getBABADevice(XCDriver* driver);
int viewXmlCallbackBABA(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int varsSelectionCallbackBABA(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsBABA();

// FIJUK and GOZU: the device itself, or the inner device of FIJUKTCP.
XCDriver* getFIJUKDevice(XCDriver* driver);
int viewXmlCallbackFIJUK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackFIJUK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsFIJUK();

// MOROD: the driver as it comes (no device class is tested).
int viewXmlCallbackMOROD(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackMOROD(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsMOROD();
// DILIS: the driver as it comes, as for the MOROD.
int viewCallbackDILIS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString& id,
                      const XmlDocument& application);
int varsSelectionCallbackDILIS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerViewCallbacksDILIS();
// ZADIX (99) and ZADIXTCP (100): a ZADIX, or a container's inner ZADIX.
int viewCallbackZADIX(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString& id,
                      const XmlDocument& application);
int varsSelectionCallbackZADIX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
// Both codes.
int registerViewCallbacksZADIX();

// BATOL: the device itself only.
XCDriver* getBATOLDevice(XCDriver* driver);
int viewXmlCallbackBATOL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackBATOL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsBATOL();

// REDOX: the device itself only.
XCDriver* getREDOXDevice(XCDriver* driver);
int viewXmlCallbackREDOX(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackREDOX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsREDOX();

// TOLOS and TOLOSEXTENDED: the device itself only (both types, one class).
XCDriver* getTOLOSDevice(XCDriver* driver);
int viewXmlCallbackTOLOS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackTOLOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsTOLOS();

// KIGIR, BERED and FUDEX: the device itself, or the inner device of KIGIRTCP.
XCDriver* getDOJAKDevice(XCDriver* driver);
int viewXmlCallbackDOJAK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackDOJAK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerXmlCreatorsDOJAK();

// TUJEK and its REZI edition: the device itself only (one class, one view).
XCDriver* getTUJEKDevice(XCDriver* driver);
int viewCallbackTUJEK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int varsSelectionCallbackTUJEK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerViewCallbacksTUJEK();

// Munin ("HURUD"): the driver as it comes. Its view is streamed: the view
// callback builds nothing (0), the streaming callback writes the whole
// answer and gives the response's finish result.
int viewCallbackMunin(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int viewStreamCallbackMunin(XCHttpResponse& response, const XCHttpRequestHeader& head, XCDriver* driver,
                            const XCWString& type, const XCDriverLayoutMetrics* metrics, const XCWString& id,
                            const XmlDocument& params);
int varsSelectionCallbackMunin(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerViewCallbacksMunin();

// GUTIL: the device itself ("LIZO"), or the inner device of its TCP
// container ("LIZOTCP"); null for any other driver.
XCDriver* castToGUTILDevice(XCDriver* driver);
int viewCallbackGUTIL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int varsSelectionCallbackGUTIL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
// The callbacks of type 103 ("LIZO") and of type 105 ("LIZOTCP").
int registerViewCallbacksGUTIL();
int registerViewCallbacksGUTILTCP();

// JANON (97): the device itself only (no container leads to it).
XCDriver* getJANONDevice(XCDriver* driver);
int viewCallbackJANON(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int varsSelectionCallbackJANON(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerViewCallbacksJANON();

// Stores the row's view and selection callbacks (and its streaming view,
// when it has one) for every type code of the row; 1 when every store
// succeeded.
int registerAnalyserViewModel(const AnalyserViewModel& row);
// The same for one of the row's codes; 0 when the row has no such code.
int registerAnalyserViewModelCode(const AnalyserViewModel& row, unsigned code);
// Every row of the table (the view group "Analysers").
void registerViewsAnalysers();
