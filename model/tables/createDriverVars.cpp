#include "model/tables/createDriverVars.h"

#include <cwchar>
#include <memory>

#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/XCDriverVarsBARCODEREADER.h"
#include "model/tables/XCDriverVarsDeviceBABA.h"
#include "model/tables/XCDriverVarsDeviceBAGIK.h"
#include "model/tables/XCDriverVarsDeviceBATOL.h"
#include "model/tables/XCDriverVarsDeviceBOKOS.h"
#include "model/tables/XCDriverVarsDeviceBevux.h"
#include "model/tables/XCDriverVarsDeviceCHADEMODBL.h"
#include "model/tables/XCDriverVarsDeviceDILIS.h"
#include "model/tables/XCDriverVarsDeviceDIRAL.h"
#include "model/tables/XCDriverVarsDeviceDIRALDP.h"
#include "model/tables/XCDriverVarsDeviceDISPLAY.h"
#include "model/tables/XCDriverVarsDeviceDISPLAYJUBEX.h"
#include "model/tables/XCDriverVarsDeviceDISPLAYJubexMini.h"
#include "model/tables/XCDriverVarsDeviceDK.h"
#include "model/tables/XCDriverVarsDeviceDOMOD.h"
#include "model/tables/XCDriverVarsDeviceDUFUR.h"
#include "model/tables/XCDriverVarsDeviceFABIXH.h"
#include "model/tables/XCDriverVarsDeviceFABIXO.h"
#include "model/tables/XCDriverVarsDeviceFABIXP.h"
#include "model/tables/XCDriverVarsDeviceFABIXU.h"
#include "model/tables/XCDriverVarsDeviceFIJUK.h"
#include "model/tables/XCDriverVarsDeviceFOLEN.h"
#include "model/tables/XCDriverVarsDeviceFUDEX.h"
#include "model/tables/XCDriverVarsDeviceGASOL.h"
#include "model/tables/XCDriverVarsDeviceGEPED.h"
#include "model/tables/XCDriverVarsDeviceGF.h"
#include "model/tables/XCDriverVarsDeviceGIEC.h"
#include "model/tables/XCDriverVarsDeviceGMODBUS.h"
#include "model/tables/XCDriverVarsDeviceGUTIL.h"
#include "model/tables/XCDriverVarsDeviceHADAR.h"
#include "model/tables/XCDriverVarsDeviceHEMUN.h"
#include "model/tables/XCDriverVarsDeviceHUZIX_MODOR.h"
#include "model/tables/XCDriverVarsDeviceHarlowInverter.h"
#include "model/tables/XCDriverVarsDeviceJATE.h"
#include "model/tables/XCDriverVarsDeviceJEPUL.h"
#include "model/tables/XCDriverVarsDeviceJM.h"
#include "model/tables/XCDriverVarsDeviceJOFOR.h"
#include "model/tables/XCDriverVarsDeviceJUBEX.h"
#include "model/tables/XCDriverVarsDeviceKF.h"
#include "model/tables/XCDriverVarsDeviceKILAN.h"
#include "model/tables/XCDriverVarsDeviceKODAX.h"
#include "model/tables/XCDriverVarsDeviceKOVU.h"
#include "model/tables/XCDriverVarsDeviceLG.h"
#include "model/tables/XCDriverVarsDeviceLIJIS.h"
#include "model/tables/XCDriverVarsDeviceLOTEL.h"
#include "model/tables/XCDriverVarsDeviceLUBUR.h"
#include "model/tables/XCDriverVarsDeviceMAMON.h"
#include "model/tables/XCDriverVarsDeviceMEKES.h"
#include "model/tables/XCDriverVarsDeviceMOROD.h"
#include "model/tables/XCDriverVarsDeviceMUTA.h"
#include "model/tables/XCDriverVarsDeviceMunin.h"
#include "model/tables/XCDriverVarsDeviceNALAS.h"
#include "model/tables/XCDriverVarsDeviceNOBAX.h"
#include "model/tables/XCDriverVarsDeviceNP.h"
#include "model/tables/XCDriverVarsDeviceNULUS.h"
#include "model/tables/XCDriverVarsDeviceNURIL.h"
#include "model/tables/XCDriverVarsDevicePAJIK.h"
#include "model/tables/XCDriverVarsDevicePANAD.h"
#include "model/tables/XCDriverVarsDevicePEGER.h"
#include "model/tables/XCDriverVarsDevicePOSEL.h"
#include "model/tables/XCDriverVarsDeviceRALON.h"
#include "model/tables/XCDriverVarsDeviceREDOX.h"
#include "model/tables/XCDriverVarsDeviceREJES.h"
#include "model/tables/XCDriverVarsDeviceROPOD.h"
#include "model/tables/XCDriverVarsDeviceSAKAS.h"
#include "model/tables/XCDriverVarsDeviceSGEGEPED.h"
#include "model/tables/XCDriverVarsDeviceSUKUS.h"
#include "model/tables/XCDriverVarsDeviceTAGREADER.h"
#include "model/tables/XCDriverVarsDeviceTAHIK.h"
#include "model/tables/XCDriverVarsDeviceTAHIKCPP.h"
#include "model/tables/XCDriverVarsDeviceTITO.h"
#include "model/tables/XCDriverVarsDeviceTOLOS.h"
#include "model/tables/XCDriverVarsDeviceTOREL.h"
#include "model/tables/XCDriverVarsDeviceTUJEK.h"
#include "model/tables/XCDriverVarsDeviceTUMUD.h"
#include "model/tables/XCDriverVarsDeviceVAGAR.h"
#include "model/tables/XCDriverVarsDeviceVEBOX.h"
#include "model/tables/XCDriverVarsDeviceVISAL.h"
#include "model/tables/XCDriverVarsDeviceVISALA.h"
#include "model/tables/XCDriverVarsDeviceVK.h"
#include "model/tables/XCDriverVarsDeviceVUGUR.h"
#include "model/tables/XCDriverVarsDeviceZADIX.h"
#include "model/tables/XCDriverVarsDeviceZB.h"
#include "model/tables/XCDriverVarsDeviceZEFOK.h"
#include "model/tables/XCDriverVarsDeviceZM.h"
#include "model/tables/XCDriverVarsDeviceZMs.h"
#include "model/tables/XCDriverVarsDeviceZelLamp.h"
#include "model/tables/XCDriverVarsDeviceZelLampManager.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceFOGOR.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceGOJOSCPP.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceGOJOSLINE.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceJubexMini.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceKAROL.h"
#include "model/tables/XCDriverVarsEmbeddedDeviceKAROLV.h"
#include "model/tables/XCDriverVarsEngine.h"
#include "model/tables/XCDriverVarsEngineGOJOS.h"
#include "model/tables/XCDriverVarsEngineGOJOSCPP.h"
#include "model/tables/XCDriverVarsEngineGOJOSLINE.h"
#include "model/tables/XCDriverVarsEngineKAROL.h"
#include "model/tables/XCDriverVarsEngineTVS.h"
#include "model/tables/XCDriverVarsEngineXmlGateway.h"
#include "model/tables/XCDriverVarsOPCClient.h"
#include "model/tables/XCDriverVarsRSLineModuleGIMAN.h"
#include "model/tables/XCDriverVarsRSLineModulePUNUD.h"
#include "model/tables/XCDriverVarsRSLineModuleTEZUX.h"
#include "model/tables/XCDriverVarsTCPDeviceDAFAR.h"
#include "model/tables/XCDriverVarsTCPDeviceDAFARPLUS.h"
#include "model/tables/XCDriverVarsTCPDeviceGEPEDEolico.h"
#include "model/tables/XCDriverVarsTCPDeviceRIFUK.h"
#include "model/tables/XCDriverVarsTCPDeviceSOSUALARM.h"
#include "model/tables/XCDriverVarsTCPDeviceVONOD.h"
#include "model/tables/XCDriverVarsVirtualCalculatedVariables.h"
#include "model/tables/XCDriverVarsVirtualDiscriminator.h"
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"
#include "model/tables/XCDriverVarsVirtualGUSERS.h"
#include "model/tables/XCDriverVarsVirtualJUBEXEngine.h"
#include "model/tables/XCDriverVarsVirtualJubexMiniEngine.h"
#include "model/tables/XCDriverVarsVirtualMEKESEngine.h"
#include "model/tables/XCDriverVarsVirtualMEKESEngineOmbu.h"
#include "model/tables/XCDriverVarsVirtualMobileTV.h"
#include "model/tables/XCDriverVarsVirtualMotosChargerEngine.h"
#include "model/tables/XCDriverVarsVirtualParkingCounter.h"
#include "model/tables/XCDriverVarsVirtualRemoteChargePoint.h"
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"
#include "model/tables/XCDriverVarsVirtualZone.h"

namespace {

typedef XCDriverVars* (*TableMaker)(const wchar_t* typeName);

template <class Table> XCDriverVars* makeEmpty(const wchar_t*) {
    return new Table();
}

template <int32_t Variant> XCDriverVars* makeSukus(const wchar_t*) {
    return new XCDriverVarsDeviceSUKUS(Variant);
}

// The description is loaded for the type and copied into the new table.
template <class Table> XCDriverVars* makeFromDescription(const wchar_t* typeName) {
    return new Table(loadDriverConfigFromJson(XCWString(typeName), false));
}

struct TableRow {
    const wchar_t* typeName;
    TableMaker make;
};

// Driver type names are unique and matched exactly, case included.
const TableRow kTableRows[] = {
    {L"GUSERS", makeEmpty<XCDriverVarsVirtualGUSERS>},
    {L"XMLGATEWAY", makeEmpty<XCDriverVarsEngineXmlGateway>},
    {L"MOBILETV", makeEmpty<XCDriverVarsVirtualMobileTV>},
    {L"MOTOSCHARGERENGINE", makeEmpty<XCDriverVarsVirtualMotosChargerEngine>},
    {L"REMOTECHARGEPOINT", makeEmpty<XCDriverVarsVirtualRemoteChargePoint>},
    {L"MEKESENGINE", makeEmpty<XCDriverVarsVirtualMEKESEngine>},
    {L"MEKESENGINEOMBU", makeEmpty<XCDriverVarsVirtualMEKESEngineOmbu>},
    {L"JUBEXENGINE", makeEmpty<XCDriverVarsVirtualJUBEXEngine>},
    {L"JUBEXMINIENGINE", makeEmpty<XCDriverVarsVirtualJubexMiniEngine>},
    {L"JUBEXMINIEMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceJubexMini>},
    {L"GOJOSCPPEMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceGOJOSCPP>},
    {L"GOJOSEMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceGOJOS>},
    {L"GOJOSEMBEDDED_3G", makeEmpty<XCDriverVarsEmbeddedDeviceGOJOS>},
    {L"GOJOSLINEEMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceGOJOSLINE>},
    {L"KAROLEMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceKAROL>},
    {L"KAROLVEMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceKAROLV>},
    {L"KAROL", makeEmpty<XCDriverVarsEngineKAROL>},
    {L"GOJOS", makeEmpty<XCDriverVarsEngineGOJOS>},
    {L"GOJOS_3G", makeEmpty<XCDriverVarsEngineGOJOS>},
    {L"GOJOSCPP", makeEmpty<XCDriverVarsEngineGOJOSCPP>},
    {L"GOJOSLINE", makeEmpty<XCDriverVarsEngineGOJOSLINE>},
    {L"TVS7000", makeEmpty<XCDriverVarsEngineTVS>},
    {L"TELVARO", makeEmpty<XCDriverVarsEngineTVS>},
    {L"MAMON", makeEmpty<XCDriverVarsDeviceMAMON>},
    {L"JOFOR", makeEmpty<XCDriverVarsDeviceJOFOR>},
    {L"JOFORTCP", makeEmpty<XCDriverVarsDeviceJOFOR>},
    {L"BARCODEREADER", makeEmpty<XCDriverVarsBARCODEREADER>},
    {L"VK", makeEmpty<XCDriverVarsDeviceVK>},
    {L"GASOL", makeEmpty<XCDriverVarsDeviceGASOL>},
    {L"RALON", makeEmpty<XCDriverVarsDeviceRALON>},
    {L"MODOR", makeFromDescription<XCDriverVarsDeviceHUZIX_MODOR>},
    {L"HUZIX", makeFromDescription<XCDriverVarsDeviceHUZIX_MODOR>},
    {L"TITO", makeEmpty<XCDriverVarsDeviceTITO>},
    {L"MEKES", makeEmpty<XCDriverVarsDeviceMEKES>},
    {L"JUBEX", makeEmpty<XCDriverVarsDeviceJUBEX>},
    {L"BAGIK", makeEmpty<XCDriverVarsDeviceBAGIK>},
    {L"NALAS", makeEmpty<XCDriverVarsDeviceNALAS>},
    {L"KODAX", makeEmpty<XCDriverVarsDeviceKODAX>},
    {L"VAGAR", makeFromDescription<XCDriverVarsDeviceVAGAR>},
    {L"RITAL", makeSukus<0>},
    {L"BINAN", makeSukus<1>},
    {L"JIHUK", makeSukus<2>},
    {L"FUZA", makeSukus<3>},
    {L"LUPUD", makeSukus<4>},
    {L"CHADEMO", makeEmpty<XCDriverVarsDeviceCHADEMODBL>},
    {L"CHADEMODBL", makeEmpty<XCDriverVarsDeviceCHADEMODBL>},
    {L"CHADEMOMIX", makeEmpty<XCDriverVarsDeviceCHADEMODBL>},
    {L"ZELLAMP", makeEmpty<XCDriverVarsDeviceZelLamp>},
    {L"ZELLAMPMANAGER", makeEmpty<XCDriverVarsDeviceZelLampManager>},
    {L"KOVU", makeEmpty<XCDriverVarsDeviceKOVU>},
    {L"KOVURS", makeEmpty<XCDriverVarsDeviceKOVU>},
    {L"KOVUTCP", makeEmpty<XCDriverVarsDeviceKOVU>},
    {L"HEMUN", makeEmpty<XCDriverVarsDeviceHEMUN>},
    {L"HEMUNRS", makeEmpty<XCDriverVarsDeviceHEMUN>},
    {L"HEMUNTCP", makeEmpty<XCDriverVarsDeviceHEMUN>},
    {L"ZESUL", makeEmpty<XCDriverVarsDeviceHEMUN>},
    {L"ZESULRS", makeEmpty<XCDriverVarsDeviceHEMUN>},
    {L"ZESULTCP", makeEmpty<XCDriverVarsDeviceHEMUN>},
    {L"REJES", makeEmpty<XCDriverVarsDeviceREJES>},
    {L"DUFUR", makeEmpty<XCDriverVarsDeviceDUFUR>},
    {L"GF", makeEmpty<XCDriverVarsDeviceGF>},
    {L"BOKOS", makeEmpty<XCDriverVarsDeviceBOKOS>},
    {L"VEBOX", makeEmpty<XCDriverVarsDeviceVEBOX>},
    {L"ROPOD", makeEmpty<XCDriverVarsDeviceROPOD>},
    {L"BABA", makeEmpty<XCDriverVarsDeviceBABA>},
    {L"BABATCP", makeEmpty<XCDriverVarsDeviceBABA>},
    {L"FIJUK", makeEmpty<XCDriverVarsDeviceFIJUK>},
    {L"FIJUKTCP", makeEmpty<XCDriverVarsDeviceFIJUK>},
    {L"GOZU", makeEmpty<XCDriverVarsDeviceFIJUK>},
    {L"LIDUX", makeEmpty<XCDriverVarsDeviceNULUS>},
    {L"LIDUXCONTAINER", makeEmpty<XCDriverVarsDeviceNULUS>},
    {L"NULUS", makeEmpty<XCDriverVarsDeviceNULUS>},
    {L"NULUSCONTAINER", makeEmpty<XCDriverVarsDeviceNULUS>},
    {L"MOROD", makeEmpty<XCDriverVarsDeviceMOROD>},
    {L"VUGUR", makeEmpty<XCDriverVarsDeviceVUGUR>},
    {L"VUGURCONTAINER", makeEmpty<XCDriverVarsDeviceVUGUR>},
    {L"VUGURTCP", makeEmpty<XCDriverVarsDeviceVUGUR>},
    {L"DENUN", makeEmpty<XCDriverVarsDeviceVUGUR>},
    {L"DENUNCONTAINER", makeEmpty<XCDriverVarsDeviceVUGUR>},
    {L"DENUNTCP", makeEmpty<XCDriverVarsDeviceVUGUR>},
    {L"TOLOS", makeEmpty<XCDriverVarsDeviceTOLOS>},
    {L"BATOL", makeEmpty<XCDriverVarsDeviceBATOL>},
    {L"REDOX", makeEmpty<XCDriverVarsDeviceREDOX>},
    {L"FOGOREMBEDDED", makeEmpty<XCDriverVarsEmbeddedDeviceFOGOR>},
    {L"DILIS", makeEmpty<XCDriverVarsDeviceDILIS>},
    {L"ZADIX", makeEmpty<XCDriverVarsDeviceZADIX>},
    {L"ZADIXTCP", makeEmpty<XCDriverVarsDeviceZADIX>},
    {L"PAJIK", makeEmpty<XCDriverVarsDevicePAJIK>},
    {L"HURUD", makeEmpty<XCDriverVarsDeviceMunin>},
    {L"KIGIR", makeEmpty<XCDriverVarsDeviceFUDEX>},
    {L"KIGIRTCP", makeEmpty<XCDriverVarsDeviceFUDEX>},
    {L"BERED", makeEmpty<XCDriverVarsDeviceFUDEX>},
    {L"FUDEX", makeEmpty<XCDriverVarsDeviceFUDEX>},
    {L"LIZO", makeEmpty<XCDriverVarsDeviceGUTIL>},
    {L"TUJEK", makeEmpty<XCDriverVarsDeviceTUJEK>},
    {L"REZI", makeEmpty<XCDriverVarsDeviceTUJEK>},
    {L"JELES", makeEmpty<XCDriverVarsDeviceLOTEL>},
    {L"LOTEL", makeEmpty<XCDriverVarsDeviceLOTEL>},
    {L"PEGER", makeEmpty<XCDriverVarsDevicePEGER>},
    {L"TAHIK", makeEmpty<XCDriverVarsDeviceTAHIK>},
    {L"TAHIKCPP", makeEmpty<XCDriverVarsDeviceTAHIKCPP>},
    {L"HIKIS-224", makeEmpty<XCDriverVarsDeviceFABIXH>},
    {L"HIKIS-124", makeEmpty<XCDriverVarsDeviceFABIXO>},
    {L"HIKIS-324", makeEmpty<XCDriverVarsDeviceFABIXP>},
    {L"HIKIS-424", makeEmpty<XCDriverVarsDeviceFABIXU>},
    {L"DISPLAYJUBEX", makeEmpty<XCDriverVarsDeviceDISPLAYJUBEX>},
    {L"DISPLAYJUBEXMINI", makeEmpty<XCDriverVarsDeviceDISPLAYJubexMini>},
    {L"NP", makeEmpty<XCDriverVarsDeviceNP>},
    {L"NP_VK", makeEmpty<XCDriverVarsDeviceNP>},
    {L"NP_VMS", makeEmpty<XCDriverVarsDeviceNP>},
    {L"NP_VMSF", makeEmpty<XCDriverVarsDeviceNP>},
    {L"NP_VMSP", makeEmpty<XCDriverVarsDeviceNP>},
    {L"BEDER", makeEmpty<XCDriverVarsDeviceNP>},
    {L"TOREL", makeEmpty<XCDriverVarsDeviceTOREL>},
    {L"HARLOWINVERTER", makeEmpty<XCDriverVarsDeviceHarlowInverter>},
    {L"GATEWAYLIDUX", makeEmpty<XCDriverVarsEngine>},
    {L"GATEWAYNULUS", makeEmpty<XCDriverVarsEngine>},
    {L"GATEWAYVUGUR", makeEmpty<XCDriverVarsEngine>},
    {L"GATEWAYDENUN", makeEmpty<XCDriverVarsEngine>},
    {L"GATEWAYFOGOR", makeEmpty<XCDriverVarsEngine>},
    {L"GIEC", makeEmpty<XCDriverVarsDeviceGIEC>},
    {L"GIECRS", makeEmpty<XCDriverVarsDeviceGIEC>},
    {L"GIECTCP", makeEmpty<XCDriverVarsDeviceGIEC>},
    {L"GMODBUS", makeEmpty<XCDriverVarsDeviceGMODBUS>},
    {L"GMODBUSfromVANTREL", makeEmpty<XCDriverVarsDeviceGMODBUS>},
    {L"FOLEN", makeEmpty<XCDriverVarsDeviceFOLEN>},
    {L"NOBAX", makeEmpty<XCDriverVarsDeviceNOBAX>},
    {L"SAKAS", makeEmpty<XCDriverVarsDeviceSAKAS>},
    {L"VISAL", makeEmpty<XCDriverVarsDeviceVISAL>},
    {L"VISALA", makeEmpty<XCDriverVarsDeviceVISALA>},
    {L"DAFAR", makeEmpty<XCDriverVarsTCPDeviceDAFAR>},
    {L"DAFARPLUS", makeEmpty<XCDriverVarsTCPDeviceDAFARPLUS>},
    {L"DAZIDIVERURU", makeEmpty<XCDriverVarsDeviceDISPLAY>},
    {L"LG", makeEmpty<XCDriverVarsDeviceLG>},
    {L"JATE", makeEmpty<XCDriverVarsDeviceJATE>},
    {L"POSEL", makeEmpty<XCDriverVarsDevicePOSEL>},
    {L"PANAD", makeEmpty<XCDriverVarsDevicePANAD>},
    {L"DIRAL", makeEmpty<XCDriverVarsDeviceDIRAL>},
    {L"DIRALDP", makeEmpty<XCDriverVarsDeviceDIRALDP>},
    {L"HADAR", makeEmpty<XCDriverVarsDeviceHADAR>},
    {L"KILAN", makeEmpty<XCDriverVarsDeviceKILAN>},
    {L"MUTA", makeEmpty<XCDriverVarsDeviceMUTA>},
    {L"OPCCLIENT", makeEmpty<XCDriverVarsOPCClient>},
    {L"JM", makeEmpty<XCDriverVarsDeviceJM>},
    {L"RIFUK", makeEmpty<XCDriverVarsTCPDeviceRIFUK>},
    {L"TUMUD", makeEmpty<XCDriverVarsDeviceTUMUD>},
    {L"RUMIN", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"RUMINGSM", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"RUMINGSM_REMOTE", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"RUMINRS", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"RUMINTCP", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"VEVI", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"VEVIGSM", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"VEVIGSM_REMOTE", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"VEVIRS", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"VEVITCP", makeEmpty<XCDriverVarsDeviceGEPED>},
    {L"BUHEK", makeEmpty<XCDriverVarsDeviceSGEGEPED>},
    {L"BUHEKTCP", makeEmpty<XCDriverVarsDeviceSGEGEPED>},
    {L"GEPEDEOLICO", makeEmpty<XCDriverVarsTCPDeviceGEPEDEolico>},
    {L"BEVUX", makeEmpty<XCDriverVarsDeviceBevux>},
    {L"LIJIS", makeEmpty<XCDriverVarsDeviceLIJIS>},
    {L"NURIL", makeEmpty<XCDriverVarsDeviceNURIL>},
    {L"RSLINEGIMAN", makeFromDescription<XCDriverVarsRSLineModuleGIMAN>},
    {L"RSLINEPUNUD", makeEmpty<XCDriverVarsRSLineModulePUNUD>},
    {L"RSLINETEZUX", makeFromDescription<XCDriverVarsRSLineModuleTEZUX>},
    {L"JEPUL", makeEmpty<XCDriverVarsDeviceJEPUL>},
    {L"ZB", makeEmpty<XCDriverVarsDeviceZB>},
    {L"DK", makeEmpty<XCDriverVarsDeviceDK>},
    {L"LUBUR", makeEmpty<XCDriverVarsDeviceLUBUR>},
    {L"KF", makeEmpty<XCDriverVarsDeviceKF>},
    {L"TAGREADER", makeEmpty<XCDriverVarsDeviceTAGREADER>},
    {L"SOSUALARM", makeEmpty<XCDriverVarsTCPDeviceSOSUALARM>},
    {L"DOMOD", makeEmpty<XCDriverVarsDeviceDOMOD>},
    {L"ZEFOK", makeEmpty<XCDriverVarsDeviceZEFOK>},
    {L"VONOD", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODMONO", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODTRI", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODMAX", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODMAX2S", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODMAX3S", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODBOX", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"VONODBOXTRI", makeEmpty<XCDriverVarsTCPDeviceVONOD>},
    {L"ZM", makeEmpty<XCDriverVarsDeviceZM>},
    {L"ZMS", makeEmpty<XCDriverVarsDeviceZMs>},
    {L"R$PKC", makeEmpty<XCDriverVarsVirtualParkingCounter>},
    {L"R$CAL", makeEmpty<XCDriverVarsVirtualCalculatedVariables>},
    {L"R$EVE", makeEmpty<XCDriverVarsVirtualEventsVariables>},
    {L"R$SYS", makeEmpty<XCDriverVarsVirtualSystemVariables>},
    {L"R$DISC", makeEmpty<XCDriverVarsVirtualDiscriminator>},
    {L"R$ZONE", makeEmpty<XCDriverVarsVirtualZone>},
};

} // namespace

XCDriverVars* createDriverVars(const wchar_t* typeName) {
    if (!typeName)
        return nullptr;
    for (const TableRow& row : kTableRows)
        if (std::wcscmp(row.typeName, typeName) == 0)
            return row.make(typeName);
    return nullptr;
}

XCDriverVars* createFilledDriverVars(const wchar_t* typeName) {
    std::unique_ptr<XCDriverVars> table(createDriverVars(typeName));
    if (!table || !table->createVariables())
        return nullptr;
    return table.release();
}
