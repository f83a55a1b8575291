/*
 * Builds one XML table answer from logged variable references. The first reference that
 * addVariable accepts creates the table object, and later ones are checked against the kind
 * remembered then. Period, filters, preparation and row writing are handed on to that table. Calls
 * to setPeriod and setFilters made before a table exists are not replayed on it, so variables come
 * first, then period and filters, then prepare and writeXml.
 */
#include "tables/XCXmlCreatorTable.h"

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/VariableNames.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "tables/XCXmlTable.h"
#include "tables/XCXmlTableKinds.h"

namespace {

// The table of a kind that this build does not write yet: it answers the
// kind's code and keeps the columns, so that the choice of kind and the
// refusal of other kinds work as they will, and writes nothing.
class XCXmlTableKindNotBuilt : public XCXmlTable {
public:
    explicit XCXmlTableKindNotBuilt(int code) : m_code(code) {}
    int getTableType() const override { return m_code; }
    // The 0 goes unread in writeXml, so such a table still gives a complete document with its type
    // and info elements but no rows.
    int writeTable(const XCHttpRequestHeader&, XCHttpResponse&) override { return 0; }

private:
    int m_code;
};

} // namespace

XCXmlCreatorTable::XCXmlCreatorTable()
    : m_infoFlags(0), m_kind(nullptr), m_built(false), m_chargeUser(nullptr) {}

XCXmlCreatorTable::~XCXmlCreatorTable() = default;

// Every refusal returns before a member changes, so a refused variable leaves the table and its
// kind as they were.
bool XCXmlCreatorTable::addVariable(const XCWString& reference, int rangeIndex) {
    XCWString scope, qualifier, goBack, count, device, variable, joined;
    splitGoBackVariableName(reference, scope, qualifier, goBack, count, device, variable);
    // Only the device and variable parts are bound and logged; the column itself gets the full
    // reference, with its other parts.
    joinDotted(device, variable, joined);
    XCDriverVariable bound;
    bound.setReference(joined);
    if (!bound.bind()) {
        logMessage(LogEmerg, L"XCXmlCreatorTable: LA VARIABLE %ls NO ES VALIDA", joined.data());
        return false;
    }
    VariableInfo info;
    if (!bound.getInfo(info)) {
        logMessage(LogEmerg, L"XCXmlCreatorTable: LA INFORMACION DE LA VARIABLE %ls NO ES VALIDA",
                   joined.data());
        return false;
    }
    const XCXmlTableKind& kind = findTableKind(info);
    // Checked for each variable of this kind, not just the first, so setChargeUser has to come
    // before addVariable. The same pointer is given to the table when it is created.
    if (kind.joinCode == 23 && m_chargeUser == nullptr) {
        logMessage(LogEmerg,
                   L"XCXmlCreatorTable: NO HAY USUARIO SELECCIONADO PARA REALIZAR LA TABLA DE RECHARGE");
        return false;
    }
    if (!m_table) {
        logMessage(LogEmerg, L"XCXmlCreatorTable: SE CREA TABLA DE TIPO %ls", kind.name);
        m_built = kind.create != nullptr;
        m_table.reset(m_built ? kind.create(m_chargeUser) : new XCXmlTableKindNotBuilt(kind.tableCode));
        // The address is kept because the test below compares kinds by identity: findTableKind
        // must give the same object for the same kind.
        m_kind = &kind;
    } else if (m_table->getTableType() != kind.joinCode ||
               // The file-header and the standard-records kinds answer the
               // same code, but their columns are not alike.
               (kind.joinCode == 1 && &kind != m_kind)) {
        logMessage(LogEmerg, L"XCXmlCreatorTable: NO SE PUEDE AÑADIR LA VARIABLE %ls A UNA TABLA DE TIPO %ls",
                   joined.data(), kind.name);
        return false;
    }
    // A kind that adds no column still returns true. rangeIndex reaches only a built table whose
    // kind has its own addVariable; elsewhere it is dropped.
    if (kind.addsColumn) {
        if (m_built && kind.addVariable != nullptr)
            kind.addVariable(*m_table, reference, info, rangeIndex);
        else
            m_table->addVariable(reference, info);
    }
    logMessage(LogEmerg, L"XCXmlCreatorTable: SE AÑADE LA VARIABLE %ls", joined.data());
    return true;
}

void XCXmlCreatorTable::setPeriod(const XCDateTime& begin, const XCDateTime& end,
                                  const std::vector<XCDateTime>& rangeBegins,
                                  const std::vector<XCDateTime>& rangeEnds, int periodSeconds, int infoFlags,
                                  const XCString& groupBy, const XmlNode* params) {
    // Kept here as well as passed on, since writeXml writes the info elements itself.
    m_infoFlags = infoFlags;
    if (m_table)
        m_table->setPeriod(begin, end, rangeBegins, rangeEnds, periodSeconds, infoFlags, groupBy, params);
}

void XCXmlCreatorTable::setFilters(const XCString& contract, const XCString& tariff, const XCString& tag) {
    if (m_table)
        m_table->setFilters(contract, tariff, tag);
}

bool XCXmlCreatorTable::prepare(XCString& refusal) {
    return !m_table || m_table->prepareTable(refusal);
}

bool XCXmlCreatorTable::writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response) {
    // Tested before the head is written, so the caller can still send another answer.
    if (!m_table) {
        logMessage(LogEmerg,
                   L"XCXmlCreatorTable: NO ES POSIBLE GENERAR EL XML, NO SE HA CREADO NINGUNA TABLA");
        return false;
    }
    response.writeHeader(200, request.acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    response.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><table>");
    response.writeText(tableTypeElement(m_table->getTableType()));
    writeInfoElements(response, m_infoFlags);
    if (m_notCopied)
        response.writeText("<notCopied>T</notCopied>");
    // The result is not looked at: true from writeXml means that a table existed, not that it
    // wrote rows.
    m_table->writeTable(request, response);
    response.writeText("</table>");
    logMessage(LogEmerg, L"XCXmlCreatorTable: XML GENERADO");
    return true;
}
