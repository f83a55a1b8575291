/*
 * Parses the fragment anew on each describe call into a local document, so the sink has to finish
 * copying the root before the call returns.
 */
#include "views/framework/XCDriverControlXML.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCViewSink.h"

XCDriverControlXML::XCDriverControlXML() = default;

XCDriverControlXML::~XCDriverControlXML() = default;

void XCDriverControlXML::describe(XCViewSink& sink, int, bool) const {
    if (fragment.isEmpty())
        return;
    XmlDocument parsed;
    if (!parsed.parse(fragment.data()) || !parsed.getRoot())
        return;
    sink.copyElement(*parsed.getRoot());
}
