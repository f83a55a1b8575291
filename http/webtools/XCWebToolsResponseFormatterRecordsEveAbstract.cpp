#include "http/webtools/XCWebToolsResponseFormatterRecordsEveAbstract.h"

#include "http/server/XCProcessHttpRequest.h"

bool XCWebToolsResponseFormatterRecordsEveAbstract::isBound() const {
    return m_request != nullptr && m_request->isBound();
}
