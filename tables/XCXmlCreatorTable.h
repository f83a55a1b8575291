#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCGUserGroup;
class XCHttpRequestHeader;
class XCHttpResponse;
class XCXmlTable;
class XmlNode;
struct XCXmlTableKind;

// The answer of the logger service's "table.xml": one table of the logged
// records of the requested variables. The first accepted variable's
// property flags choose the table's kind (XCXmlTableKinds); a later
// variable joins only a table of its own kind and is refused otherwise
// (logged). One builder serves one request on its worker thread.
class XCXmlCreatorTable {
public:
    XCXmlCreatorTable();
    XCXmlCreatorTable(const XCXmlCreatorTable&) = delete;
    XCXmlCreatorTable& operator=(const XCXmlCreatorTable&) = delete;
    virtual ~XCXmlCreatorTable();

    // The charging user the request selected (null: none); a recharge table
    // is made only for a selected user.
    void setChargeUser(const XCGUserGroup* user) { m_chargeUser = user; }
    // True when the variable was accepted, also when it was a column
    // already. rangeIndex is the index of its period in the vectors given
    // to setPeriod.
    bool addVariable(const XCWString& reference, int rangeIndex);
    void setPeriod(const XCDateTime& begin, const XCDateTime& end, const std::vector<XCDateTime>& rangeBegins,
                   const std::vector<XCDateTime>& rangeEnds, int periodSeconds, int infoFlags,
                   const XCString& groupBy, const XmlNode* params);
    // The request's contract, tariff and tag choices, after setPeriod: the
    // kinds that filter by them keep them.
    void setFilters(const XCString& contract, const XCString& tariff, const XCString& tag);
    // The period may hold records the server does not have yet (a copy
    // from another server under way): the answer says so, so that an
    // empty table is not read as a period without records.
    void setNotCopied(bool notCopied) { m_notCopied = notCopied; }
    // The table, or null before the first accepted variable.
    XCXmlTable* getTable() { return m_table.get(); }
    // False while the table's kind is not part of this build: it holds its
    // columns, but has no document to write.
    bool isTableBuilt() const { return m_built; }
    // Reads what the table shows, before its head (XCXmlTable::prepareTable):
    // false with the words of the refusal when it would be longer than a
    // table may be; true without a table.
    bool prepare(XCString& refusal);
    // Writes the whole answer, head included; false, writing nothing,
    // without a table.
    bool writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response);

private:
    std::unique_ptr<XCXmlTable> m_table;
    int m_infoFlags;
    const XCXmlTableKind* m_kind;
    bool m_built;
    const XCGUserGroup* m_chargeUser;
    bool m_notCopied = false;
};
