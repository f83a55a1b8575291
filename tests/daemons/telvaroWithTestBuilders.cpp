// The daemon with test builders in the per-type callback table for the
// BABA analyser type: a variables-selection dialog and a set-up page; and,
// for the Generic Modbus type, a view that fails for the view type "FAIL"
// and is the shipped view otherwise. The daemon tests start it to see the
// devices service answer through the table as it answers for a model's own
// builders, and go on serving after a builder failed.

#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "engine/ProcessEntry.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "views/framework/DriverTable.h"
#include "views/generic/GenericModbusView.h"

namespace {

// A sheet with a box holding two checks side by side and a disabled one
// below them: the first three variables (by name) that have a description.
int testVarsSelection(XCDriver* driver, XmlDocument& out, const SelectionTypeSet&,
                      const XCDriverLayoutMetrics*, const wchar_t*) {
    std::vector<XCWString> ids;
    for (auto it = driver->variablesByNameBegin(); it != driver->variablesByNameEnd() && ids.size() < 3;
         ++it) {
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(it->first.data(), handle))
            continue;
        VariableInfo info;
        const bool described = driver->getVariableDescription(handle, info) && info.description != nullptr &&
                               *info.description != '\0';
        driver->releaseVariableHandle(handle);
        if (!described)
            continue;
        XCWString id = driver->getName();
        id += L".";
        id += it->first.data();
        ids.push_back(id);
    }
    if (ids.size() < 3)
        return 0;
    XmlNode* root = out.createRoot(L"varsSelection");
    XmlNode* sheet = root->addChild(L"tab")->addChild(L"sheet");
    sheet->addChild(L"text")->addChild(L"textStr")->setText(L"Measures <&>");
    XmlNode* box = sheet->addChild(L"box");
    box->addChild(L"text")->addChild(L"textId")->setText(L"IDS_00340");
    XmlNode* column = box->addChild(L"vertical");
    XmlNode* row = column->addChild(L"horizontal");
    row->addChild(L"check")->addChild(L"id")->setText(ids[0]);
    row->addChild(L"check")->addChild(L"id")->setText(ids[1]);
    XmlNode* disabled = column->addChild(L"check");
    disabled->addChild(L"id")->setText(ids[2]);
    disabled->addChild(L"enabled")->setText(L"F");
    return 1;
}

// "page=1": a page; "page=0": no page built (the model declines); any
// other: an empty page.
int testReadSetup(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                  const XCDriverLayoutMetrics*, const XCWString&) {
    for (const XCWString& param : params) {
        if (param.equals(L"page=0"))
            return 0;
        if (param.equals(L"page=1")) {
            out = "<setup><page>1</page></setup>";
            return 1;
        }
    }
    out = "";
    return 1;
}

// The view type "FAIL" raises a failure inside the builder.
int testFailingGenericModbusView(XCDriver* driver, XmlDocument& out, const XCWString& type,
                                 const XCDriverLayoutMetrics* metrics, const XCWString& id,
                                 const XmlDocument& params) {
    if (type.equals(L"FAIL"))
        throw Domain::CoreExceptionNS::CoreException(3, "test builder failure");
    return viewXmlCallbackGMODBUS(driver, out, type, metrics, id, params);
}

} // namespace

int main(int argc, char** argv) {
    // The shipped registrations run first, so that the engine's own run at
    // start-up (which happens once) leaves the test builders in place.
    runViewRegistrations();
    const int code = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"BABA"));
    if (code <= 0 || !registerVarsSelectionCallback(static_cast<unsigned>(code), testVarsSelection) ||
        !registerReadSetupCallback(static_cast<unsigned>(code), testReadSetup))
        return 2;
    const int gmodbus = XCDriverTypeTable::findDriverTypeIndex(XCWString(L"GMODBUS"));
    if (gmodbus <= 0 || !registerViewCallback(static_cast<unsigned>(gmodbus), testFailingGenericModbusView))
        return 2;
    return telvaroMain(argc, argv);
}
