#pragma once

#include "drivers/framework/XCDriver.h"
#include "foundation/text/XCStringT.h"

class XCDriverVars;

// The base of the drivers whose variables are computed inside the engine
// (discriminators, system variables, ...). They join the registry's list of
// virtual drivers, keep no history of their own and describe themselves to
// clients as discriminable, with the part of their name after the first "_"
// as display text.
class XCDriverVirtual : public XCDriver {
public:
    explicit XCDriverVirtual(XCDriverVars* variables);
    ~XCDriverVirtual() override;

    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override {
        return true;
    }
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override {
        return true;
    }
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;

    // True when the name designates this very driver.
    virtual bool matchesDeviceName(const wchar_t* name) const = 0;

    void setDefaultDiscriminator(const wchar_t* text);
    XCWString getDefaultDiscriminator() const;

    // The text shown for a driver name: everything after its first "_",
    // the whole name when there is none or it stands first.
    static XCWString displayName(const XCWString& name);

protected:
    // The name begins with the type token and equals the driver's name.
    bool nameIsOwn(const wchar_t* token, const wchar_t* name) const;

private:
    XCWString m_defaultDiscriminator;
};
