#pragma once

#include "foundation/text/XCStringT.h"
#include "selections/XCSelectionCallbackContract.h"
#include "views/framework/DriverTable.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The view and variable-selection callbacks of the I/O modules, sensors,
// radio devices, charge points and virtual devices, as one table of models:
// each row names the model's type codes, the unit its log lines name, how
// its device is found behind the driver of a request (null: the driver as it
// comes), the view creator, the selection creators and the gate its
// selection requests pass. The callbacks of every row run the same steps; a
// model's row names its creators. The Generic Modbus types keep their own
// registration (views/generic).
enum IoSelectionGate {
    // The rule of XCSelectionCallbackContract with the row's exempt kinds.
    IoGateContract = 0,
    // Only the driver's own types are tested; a refusal is logged
    // ("ERROR: PROCESSING HTTP VAR SELECTION %ls:%d" with the row's unit).
    IoGateDriverTypesLogged,
    // Every request goes to the creator.
    IoGateNone,
    // Every request is refused.
    IoGateRefused,
    // The model has no selection: its slot stays empty.
    IoNoSelection,
};

struct IoViewModel {
    const wchar_t* model;
    unsigned codes[8];
    int codeCount;
    int (*createView)(XCDriver* device, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics);
    XCSelectionCallbackContract::NormalCreate createSelection;
    ViewXmlCallback viewCallback;
    VarsSelectionCallback selectionCallback;
    IoSelectionGate gate = IoGateContract;
    XCSelectionCallbackContract::Exempt exempt = XCSelectionCallbackContract::ExemptEventScadaReport;
    // Null: no maximum/minimum branch.
    XCSelectionCallbackContract::MaxMinCreate createMaxMinSelection = nullptr;
    // Null: the driver as it comes.
    XCDriver* (*deviceOf)(XCDriver* driver) = nullptr;
    // The source unit named by the row's log lines.
    const wchar_t* unit = L"IoViews";
    // Null: the model adds nothing to its device state.
    DeviceStateCallback deviceStateCallback = nullptr;
    // Null: the model has no set-up page of its own.
    ReadSetupCallback readSetupCallback = nullptr;
    WriteSetupCallback writeSetupCallback = nullptr;
};

// The row of the model, null when the table has none.
const IoViewModel* findIoViewModel(const wchar_t* model);
// 0 when the row finds no device behind the driver, else the creator's
// result.
int runIoView(const IoViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
              const XCDriverLayoutMetrics* metrics);
// The selection after the row's gate.
int runIoSelection(const IoViewModel& row, XCDriver* driver, XmlDocument& out,
                   const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics);
// Stores the row's callbacks for each of its codes; 1 when every setter
// stored, else 0 (every setter is called), and a failure is logged
// ("ERROR: INITIALIZING DRIVER %ls:%d" with the row's unit).
int registerIoViewModel(const IoViewModel& row);

// The charging-users device's part of the device state: empty, 1; 0 for a
// driver of another model.
int GUSERSDeviceStateCallback(XCDriver* driver, XCString& out);

// The radio manager's driver, null for any other.
XCDriver* toRFManagerDevice(XCDriver* driver);

// Each model's view callback, selection callback and registration.
#define TELVARO_IO_VIEW_DECLARATIONS(MODEL)                                                                  \
    int MODEL##ViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,                    \
                               const XCDriverLayoutMetrics* metrics, const XCWString& id,                    \
                               const XmlDocument& params);                                                   \
    int MODEL##VarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,  \
                                     const XCDriverLayoutMetrics* metrics, const wchar_t* id);               \
    int register##MODEL##Callbacks();
TELVARO_IO_VIEW_DECLARATIONS(GOJOSEmbedded)
TELVARO_IO_VIEW_DECLARATIONS(FOLEN)
TELVARO_IO_VIEW_DECLARATIONS(LINENOTU)
TELVARO_IO_VIEW_DECLARATIONS(NOBAX)
TELVARO_IO_VIEW_DECLARATIONS(SAKAS)
TELVARO_IO_VIEW_DECLARATIONS(VISAL)
TELVARO_IO_VIEW_DECLARATIONS(VISALA)
TELVARO_IO_VIEW_DECLARATIONS(DAFARPLUS)
TELVARO_IO_VIEW_DECLARATIONS(RFManager)
TELVARO_IO_VIEW_DECLARATIONS(RSLINEGIMAN)
TELVARO_IO_VIEW_DECLARATIONS(RSLINEPUNUD)
TELVARO_IO_VIEW_DECLARATIONS(RSLINETEZUX)
TELVARO_IO_VIEW_DECLARATIONS(PEKUN)
TELVARO_IO_VIEW_DECLARATIONS(TAGREADER)
TELVARO_IO_VIEW_DECLARATIONS(SOSUALARM)
TELVARO_IO_VIEW_DECLARATIONS(ZEFOK)
TELVARO_IO_VIEW_DECLARATIONS(DOMOD)
TELVARO_IO_VIEW_DECLARATIONS(MEKES)
TELVARO_IO_VIEW_DECLARATIONS(GUSERS)
TELVARO_IO_VIEW_DECLARATIONS(POSEL)
TELVARO_IO_VIEW_DECLARATIONS(FUHUS)
TELVARO_IO_VIEW_DECLARATIONS(ZM)
TELVARO_IO_VIEW_DECLARATIONS(VIRTUAL)
TELVARO_IO_VIEW_DECLARATIONS(Events)
TELVARO_IO_VIEW_DECLARATIONS(Discriminator)
TELVARO_IO_VIEW_DECLARATIONS(Zone)
#undef TELVARO_IO_VIEW_DECLARATIONS

// Every row of the table (the view group "Io").
void registerViewsIo();
