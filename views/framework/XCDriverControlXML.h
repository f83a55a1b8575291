#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A verbatim XML fragment (kind 31): the fragment's root element is copied
// under the parent, without the common part. A fragment that does not parse
// writes nothing in either form, so no broken markup reaches a document or
// a stream.
class XCDriverControlXML : public XCDriverControl {
public:
    enum { kKind = 31 };
    XCDriverControlXML();
    ~XCDriverControlXML() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    // UTF-8 XML text.
    XCString fragment;
};
