/*
 * Writes a records answer as XML directly to the request, element by element, without building a
 * document in memory. begin sends the header and the XML declaration, beginRecordGroup opens the
 * root, and records with their fields follow until endRecordGroup closes the root and finishes the
 * answer. Nothing here checks the nesting, so the caller must pair the begin and end steps itself.
 * Plain number fields are built in a reused string, while the structured kinds open their element
 * through openField and close it themselves.
 */
#include "http/webtools/XCWebToolsResponseFormatterRecordsXml.h"

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/AnswerTexts.h"
#include "model/values/XCValueComplex.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexHAC.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/values/XCValueComplexRIFUKCLW.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "model/values/XCValueComplexXFO.h"

namespace {

// The smallest normal double: with 0, the "no serial known" marks of a
// charging record.
const double kRecordsXmlNoSerial = 2.2250738585072014e-308;

} // namespace

XCWebToolsResponseFormatterRecordsXml::XCWebToolsResponseFormatterRecordsXml(XCProcessHttpRequest* request)
    : XCWebToolsResponseFormatterRecordsAbstract(request) {}

XCWebToolsResponseFormatterRecordsXml::~XCWebToolsResponseFormatterRecordsXml() = default;

// The header must go out before the declaration, since the declaration is already part of the
// body. This form has no failing case of its own and reports true each time.
bool XCWebToolsResponseFormatterRecordsXml::begin() {
    answerBeginHeader(m_request, false);
    m_request->writeXmlDeclaration();
    return true;
}

// Leaves the root element open for the records. The period is written as a child element ahead of
// the first record, not as an attribute.
void XCWebToolsResponseFormatterRecordsXml::beginRecordGroup(int periodSeconds) {
    m_request->writeTag("recordGroup");
    m_request->writeIntElement("period", periodSeconds);
}

// With failed set, the closing root tag is left out, because an answer that failed before
// beginRecordGroup has no root to close. The finish runs in both cases and its result is handed
// back to the caller.
int XCWebToolsResponseFormatterRecordsXml::endRecordGroup(int failed) {
    if (!failed)
        m_request->writeTag("/recordGroup");
    return m_request->finish();
}

// Opens the record and writes its time first; the field calls that follow land inside this element
// until endRecord closes it. The date is formatted with true as second argument, unlike the dates
// inside field payloads, which use false.
void XCWebToolsResponseFormatterRecordsXml::beginRecord(const LoggerDataRecord& record) {
    m_request->writeTag("record");
    m_request->writeElement("dateTime", answerDate(record.date, true));
}

void XCWebToolsResponseFormatterRecordsXml::endRecord() {
    m_request->writeTag("/record");
}

// Leaves the element open so that the caller can add its children. Each caller must end with a
// closing tag of the same name, or the rest of the answer is nested wrongly.
void XCWebToolsResponseFormatterRecordsXml::openField(const char* name, const XCString& id) {
    m_request->writeTag(name);
    m_request->writeElement("id", id);
}

void XCWebToolsResponseFormatterRecordsXml::writeField(const XCString& id, double value) {
    // A month's answer holds hundreds of thousands of fields: each is made
    // in the one buffer of the answer, with no allocation of its own. The
    // id is escaped: a reference may hold "&", "<" or quotes.
    m_field.assign("<field><id>");
    // The length is passed along with the pointer, so the id is appended by its length instead of
    // by a search for a terminator.
    appendAnswerEscaped(m_field, id.data(), static_cast<size_t>(id.length()));
    m_field += "</id><value>";
    appendAnswerDouble(m_field, value);
    m_field += "</value></field>";
    // The buffer already holds finished markup with the id escaped, so it goes out as raw bytes.
    // Escaping it again would turn its own tags into text.
    m_request->writeRawBytes(m_field.data(), static_cast<int>(m_field.size()));
}

void XCWebToolsResponseFormatterRecordsXml::writeFieldComplex(const XCString& id,
                                                              const XCValueComplex* payload) {
    // The test comes before openField, here and in the other payload writers, so a missing payload
    // leaves no trace in the record: neither an empty element nor an id.
    if (payload == nullptr)
        return;
    openField("fieldComplex", id);
    m_request->writeDoubleElement("value", payload->number);
    m_request->writeIntElement("flags", payload->flags);
    m_request->writeTag("/fieldComplex");
}

// Writes one element per value, each with its abscissa as "msec". The values set the count; an
// empty list gives a field that holds just the id.
void XCWebToolsResponseFormatterRecordsXml::writeFieldFO(const XCString& id,
                                                         const XCValueComplexFO* payload) {
    if (payload == nullptr)
        return;
    openField("fieldFO", id);
    for (size_t i = 0; i < payload->values.size(); ++i) {
        m_request->writeTag("element");
        // The abscissae may be fewer than the values: with 3 values and 2 abscissae the third
        // element gets msec 0. Extra abscissae are ignored.
        m_request->writeDoubleElement("msec", i < payload->abscissae.size() ? payload->abscissae[i] : 0.0);
        m_request->writeDoubleElement("value", payload->values[i]);
        m_request->writeTag("/element");
    }
    m_request->writeTag("/fieldFO");
}

// Uses the same element name as writeFieldFO, but adds "waveformSemicycles" after the id and gives
// each point a date in place of "msec". A reader has to tell the two forms apart by these
// children.
void XCWebToolsResponseFormatterRecordsXml::writeFieldFOWaveform(const XCString& id,
                                                                 const XCValueComplexXFO* payload) {
    if (payload == nullptr)
        return;
    openField("fieldFO", id);
    m_request->writeDoubleElement("waveformSemicycles", payload->firstParameter);
    for (size_t i = 0; i < payload->values.size(); ++i) {
        m_request->writeTag("element");
        // A point without a time keeps its value and loses only the date: with 4 values and 3
        // times, the fourth element holds the value alone. No zero date is made up for it.
        if (i < payload->times.size())
            m_request->writeElement("date", answerDate(payload->times[i], false));
        m_request->writeDoubleElement("value", payload->values[i]);
        m_request->writeTag("/element");
    }
    m_request->writeTag("/fieldFO");
}

// Pairs each value with the harmonic order at the same index. Where the orders run out, harmonic 0
// is written so that the value is still sent.
void XCWebToolsResponseFormatterRecordsXml::writeFieldARM(const XCString& id,
                                                          const XCValueComplexARM* payload) {
    if (payload == nullptr)
        return;
    openField("fieldARM", id);
    for (size_t i = 0; i < payload->values.size(); ++i) {
        m_request->writeTag("element");
        m_request->writeIntElement("harmonic", i < payload->orders.size() ? payload->orders[i] : 0);
        m_request->writeDoubleElement("value", payload->values[i]);
        m_request->writeTag("/element");
    }
    m_request->writeTag("/fieldARM");
}

// Writes the figures of the event first, then its voltage profile as a run of "semicycleVoltage"
// elements. These stand directly under the field with no list element around them, and an empty
// profile adds none.
void XCWebToolsResponseFormatterRecordsXml::writeFieldEVQ(const XCString& id,
                                                          const XCValueComplexEVQ* payload) {
    if (payload == nullptr)
        return;
    openField("fieldEVQ", id);
    m_request->writeDoubleElement("value", payload->value);
    m_request->writeIntElement("phase", payload->phase);
    m_request->writeDoubleElement("duration", payload->duration);
    m_request->writeDoubleElement("averageValue", payload->averageValue);
    m_request->writeDoubleElement("previousValue", payload->previousValue);
    m_request->writeIntElement("eventType", payload->eventType);
    // This kind sends the flag as the letters T or F, while writeFieldXEVQ sends 1 or 0 under the
    // same name. Readers depend on the form, so the two should not be merged carelessly.
    m_request->writeElement("endForced", payload->endForced ? "T" : "F");
    for (size_t i = 0; i < payload->profileValues.size(); ++i) {
        m_request->writeTag("semicycleVoltage");
        if (i < payload->profileTimes.size())
            m_request->writeElement("date", answerDate(payload->profileTimes[i], false));
        m_request->writeDoubleElement("value", payload->profileValues[i]);
        m_request->writeTag("/semicycleVoltage");
    }
    m_request->writeTag("/fieldEVQ");
}

void XCWebToolsResponseFormatterRecordsXml::writeFieldXEVQ(const XCString& id,
                                                           const XCValueComplexXEVQ* payload) {
    if (payload == nullptr)
        return;
    openField("fieldXEVQ", id);
    // The value and the previous value have presence flags and are left out when not set, so a
    // reader can tell an absent value from a real 0. The members below are written without such a
    // test.
    if (payload->valuePresent)
        m_request->writeDoubleElement("value", payload->value);
    if (payload->previousValuePresent)
        m_request->writeDoubleElement("previousValue", payload->previousValue);
    m_request->writeIntElement("beginPhase", payload->beginPhase);
    m_request->writeIntElement("endPhase", payload->endPhase);
    m_request->writeDoubleElement("duration", payload->duration);
    m_request->writeIntElement("eventType", payload->eventType);
    m_request->writeIntElement("endForced", payload->endForced ? 1 : 0);
    m_request->writeDoubleElement("hzNominal", payload->hzNominal);
    m_request->writeDoubleElement("vNominal", payload->vNominal);
    m_request->writeDoubleElement("vNominalL1", payload->vNominalL1);
    m_request->writeDoubleElement("vNominalL2", payload->vNominalL2);
    m_request->writeDoubleElement("vNominalL3", payload->vNominalL3);
    m_request->writeDoubleElement("aNominal", payload->aNominal);
    m_request->writeDoubleElement("pNominal", payload->pNominal);
    m_request->writeDoubleElement("overvoltageThreshold", payload->overvoltageThreshold);
    m_request->writeDoubleElement("sagThreshold", payload->sagThreshold);
    m_request->writeDoubleElement("interruptionThreshold", payload->interruptionThreshold);
    m_request->writeTag("/fieldXEVQ");
}

// Writes one element per closing, in the order of the list. Without closings the field still
// appears, with its id alone.
void XCWebToolsResponseFormatterRecordsXml::writeFieldCLW(const XCString& id,
                                                          const XCValueComplexCLW* payload) {
    if (payload == nullptr)
        return;
    openField("fieldCLW", id);
    for (const XCValueComplexCLW::Closing& c : payload->closings) {
        m_request->writeTag("element");
        m_request->writeIntElement("contract", c.contract);
        // The element is called "tariff" although the member is named period; the output name is
        // what readers look for.
        m_request->writeIntElement("tariff", c.period);
        m_request->writeIntElement("aeinc", c.activeIncrement);
        m_request->writeIntElement("ceinc", c.capacitiveIncrement);
        m_request->writeIntElement("ieinc", c.inductiveIncrement);
        m_request->writeIntElement("md", c.maxDemand);
        m_request->writeIntElement("exc", c.excess);
        m_request->writeElement("mddate", answerDate(c.maxDemandTime, false));
        m_request->writeElement("enddate", answerDate(c.periodEnd, false));
        m_request->writeTag("/element");
    }
    m_request->writeTag("/fieldCLW");
}

// Shares the element name of writeFieldCLW but has other children, such as "aeTarif" where that
// one has "aeinc". Only contract and tariff are common to both, so a reader must look at the
// children to know the layout.
void XCWebToolsResponseFormatterRecordsXml::writeFieldCLW102(const XCString& id,
                                                             const XCValueComplexRIFUKCLW* payload) {
    if (payload == nullptr)
        return;
    openField("fieldCLW", id);
    for (const XCValueComplexRIFUKCLW::Closing& c : payload->closings) {
        m_request->writeTag("element");
        m_request->writeIntElement("contract", c.contract);
        m_request->writeIntElement("tariff", c.tariff);
        m_request->writeIntElement("aeTarif", c.activeTariff);
        m_request->writeIntElement("ceTarif", c.capacitiveTariff);
        m_request->writeIntElement("ieTarif", c.inductiveTariff);
        m_request->writeIntElement("mdTotal", c.maxDemandTotal);
        m_request->writeIntElement("mdTarif", c.maxDemandTariff);
        m_request->writeElement("cierreDate", answerDate(c.closingTime, false));
        m_request->writeTag("/element");
    }
    m_request->writeTag("/fieldCLW");
}

// A payload holds a single charge, yet it is wrapped in an "element" like the entries of the list
// kinds.
void XCWebToolsResponseFormatterRecordsXml::writeFieldMEKES(const XCString& id,
                                                            const XCValueComplexMEKES* payload) {
    if (payload == nullptr)
        return;
    openField("fieldMEKES", id);
    m_request->writeTag("element");
    m_request->writeElementWide("socketName", payload->socket.data());
    m_request->writeDoubleElement("energy", payload->energy);
    m_request->writeDoubleElement("tag", payload->tag);
    // Both marks are compared exactly, which works because they are fixed values and not results
    // of arithmetic. A serial of 1234 is written; 0 or the smallest normal double leaves the
    // element out.
    if (payload->serial != 0.0 && payload->serial != kRecordsXmlNoSerial)
        m_request->writeDoubleElement("serial", payload->serial);
    m_request->writeElement("requestdate", answerDate(payload->begin, false));
    m_request->writeElement("enddate", answerDate(payload->end, false));
    m_request->writeTag("/element");
    m_request->writeTag("/fieldMEKES");
}

// The codes decide how many entries are written, and the two name lists are matched to them by
// index. With 2 codes and 1 user name, the second entry has its action but no "userName".
void XCWebToolsResponseFormatterRecordsXml::writeFieldHAC(const XCString& id,
                                                          const XCValueComplexHAC* payload) {
    if (payload == nullptr)
        return;
    openField("fieldHAC", id);
    for (size_t i = 0; i < payload->codes.size(); ++i) {
        m_request->writeTag("element");
        if (i < payload->userNames.size())
            m_request->writeElementWide("userName", payload->userNames[i].data());
        if (i < payload->officeNames.size())
            m_request->writeElementWide("officeName", payload->officeNames[i].data());
        m_request->writeIntElement("action", payload->codes[i]);
        m_request->writeTag("/element");
    }
    m_request->writeTag("/fieldHAC");
}
