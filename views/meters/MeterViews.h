#pragma once

#include "foundation/text/XCStringT.h"
#include "selections/XCSelectionCallbackContract.h"
#include "views/framework/DriverTable.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The meters' view and variable-selection callbacks, as one table of
// models: each row names the model's type codes, how its device is found
// behind the driver of a request (null: the driver as it comes), the view
// creator, the selection creators and the variants of the selection rule of
// XCSelectionCallbackContract (with or without the maximum/minimum branch,
// which kinds are exempt from the graph-and-table test). The callbacks of
// every row run the same steps; each model has its row.
struct MeterViewModel {
    const wchar_t* model;
    unsigned codes[10];
    int codeCount;
    XCDriver* (*deviceOf)(XCDriver* driver);
    int (*createView)(XCDriver* device, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics);
    XCSelectionCallbackContract::NormalCreate createSelection;
    // Null: no maximum/minimum branch.
    XCSelectionCallbackContract::MaxMinCreate createMaxMinSelection;
    XCSelectionCallbackContract::Exempt exempt;
    ViewXmlCallback viewCallback;
    VarsSelectionCallback selectionCallback;
};

// The row of the model, null when the table has none.
const MeterViewModel* findMeterViewModel(const wchar_t* model);
// 0 when the row finds no device behind the driver, else the creator's
// result.
int runMeterView(const MeterViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
                 const XCDriverLayoutMetrics* metrics);
// The selection rule with the row's variants (the driver's own kinds are
// those of the driver as passed; the creators get the row's device).
int runMeterSelection(const MeterViewModel& row, XCDriver* driver, XmlDocument& out,
                      const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics);
// Stores the row's callbacks for each of its codes; 1 when every setter
// stored, else 0 (every setter is called).
int registerMeterViewModel(const MeterViewModel& row);
// The same for one code.
int registerMeterViewModelCode(const MeterViewModel& row, unsigned code);

// NALAS (25) and KODAX (26): the driver as it comes.
int NALASViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int NALASVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerNALASViews();
int KODAXViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int KODAXVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerKODAXViews();

// SUKUS (27, 28, 30-35): the driver as it comes, a TCP container included.
int SUKUSViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int SUKUSVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerSUKUSViews();

// VAGAR (29): the driver as it comes.
int VAGARViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int VAGARVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerVAGARViews();

// GIEC (150), GIECRS (151), GIECTCP (152): the meter itself or the inner
// meter of either container.
XCDriver* toGIECDevice(XCDriver* driver);
int GIECViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int GIECVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerGIECViews();

// KOVU (42, KOVURS 50, KOVUTCP 51) and HEMUN (HEMUN 44, ZESUL 45, HEMUNRS 46,
// ZESULRS 47, HEMUNTCP 48, ZESULTCP 49): the meter itself or the inner meter
// of either container; selections only.
XCDriver* toKOVUDevice(XCDriver* driver);
int KOVUViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int KOVUVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerKOVUViews();
XCDriver* toHEMUNDevice(XCDriver* driver);
int HEMUNViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int HEMUNVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerHEMUNViews();

// VONOD (233-240): the meter itself, an XCDriverTCPDeviceVONOD, or nothing.
XCDriver* toVONODDevice(XCDriver* driver);
int VONODViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int VONODVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int registerVONODViews();

// LG (167) with a maximum/minimum selection; JATE (168), TOREL (130) and
// Bevux (201) without: the driver as it comes.
#define TELVARO_METER_DECLARATIONS(MODEL)                                                                    \
    int MODEL##ViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,                    \
                               const XCDriverLayoutMetrics* metrics, const XCWString& id,                    \
                               const XmlDocument& params);                                                   \
    int MODEL##VarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,  \
                                     const XCDriverLayoutMetrics* metrics, const wchar_t* id);               \
    int register##MODEL##Views();
TELVARO_METER_DECLARATIONS(LG)
TELVARO_METER_DECLARATIONS(JATE)
TELVARO_METER_DECLARATIONS(TOREL)
// PANAD (172) and TUMUD (182): the driver as it comes.
TELVARO_METER_DECLARATIONS(PANAD)
TELVARO_METER_DECLARATIONS(TUMUD)
TELVARO_METER_DECLARATIONS(Bevux)
// TAHIK (112) with a maximum/minimum selection, TAHIKCPP (113) without: the
// driver as it comes.
TELVARO_METER_DECLARATIONS(TAHIK)
TELVARO_METER_DECLARATIONS(TAHIKCPP)
// NIFIR (NIFIRAAC 118, NIFIRADC 119, NIFIRVAC 121, NIFIRVDC 122; one
// registration function per code) and NIFIRCPM (120): the driver as it
// comes.
TELVARO_METER_DECLARATIONS(NIFIR)
TELVARO_METER_DECLARATIONS(NIFIRCPM)
// FABIXH (114), FABIXO (115), FABIXP (116) with a maximum/minimum selection
// and FABIXU (117): the driver as it comes.
TELVARO_METER_DECLARATIONS(FABIXH)
TELVARO_METER_DECLARATIONS(FABIXO)
TELVARO_METER_DECLARATIONS(FABIXP)
TELVARO_METER_DECLARATIONS(FABIXU)
int registerNIFIRAACViews();
int registerNIFIRADCViews();
int registerNIFIRVACViews();
int registerNIFIRVDCViews();
#undef TELVARO_METER_DECLARATIONS

// The GEPED quality analysers (RUMIN 185 to VEVITCP 194): the analyser
// itself (a GSM device included) or the inner analyser of its RS, TCP or
// GSM container; the selection tests the selection types of the driver
// named, builds on the analyser; no maximum/minimum branch. The device
// state holds the phasor angles and, for a GSM device, its line's state.
XCDriver* toGEPEDDevice(XCDriver* driver);
int GEPEDViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int GEPEDVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int GEPEDDeviceStateCallback(XCDriver* driver, XCString& out);
int registerGEPEDViews();
// GEPEDEolico (197): only an XCDriverTCPDeviceGEPEDEolico, no container.
XCDriver* toGEPEDEolicoDevice(XCDriver* driver);
int GEPEDEolicoViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                               const XCDriverLayoutMetrics* metrics, const XCWString& id,
                               const XmlDocument& params);
int GEPEDEolicoVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                     const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int GEPEDEolicoDeviceStateCallback(XCDriver* driver, XCString& out);
int registerGEPEDEolicoViews();

// Every row of the table (the view group "Meters"), in ascending code order.
void registerViewsMeters();
