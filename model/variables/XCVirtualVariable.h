#pragma once

#include "foundation/text/XCStringT.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVariable.h"

// A column of a logged record set that no driver answers for: the caller
// describes it directly. It binds to nothing, has no current value (reading
// it gives the number 0.0 with status 0) and ignores forcing.
//
// The description is kept by value; the name and description texts it
// points to are copied into the object, so the record stays valid however
// long the caller's variable lives.
class XCVirtualVariable : public XCVariable {
public:
    XCVirtualVariable();
    XCVirtualVariable(const XCVirtualVariable& other);
    ~XCVirtualVariable() override;

    // Takes the reference text (scope and go-back flags are read from it).
    void setReference(const XCWString& text);
    // Copies the record and the texts it points to.
    void setInfo(const VariableInfo& info);

    bool bind() override { return true; }
    void unbind() override {}
    bool isBound() const override { return false; }
    bool getInfo(VariableInfo& info) override;
    int getStatus() override { return 0; }
    // The value becomes the number 0.0.
    bool getValue(XCValue& value) override;
    bool force(const XCValue& value) override { return false; }

private:
    void pointIntoCopies();

    VariableInfo m_info;
    XCWString m_name;
    XCString m_description;
    bool m_hasDescription;
};
