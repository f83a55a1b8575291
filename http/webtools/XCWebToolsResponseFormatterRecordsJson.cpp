#include "http/webtools/XCWebToolsResponseFormatterRecordsJson.h"

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/AnswerTexts.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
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

const double kRecordsJsonNoSerial = 2.2250738585072014e-308;

} // namespace

XCWebToolsResponseFormatterRecordsJson::XCWebToolsResponseFormatterRecordsJson(XCProcessHttpRequest* request)
    : XCWebToolsResponseFormatterRecordsAbstract(request), m_writer(new XCWebToolsJsonWriter(request)),
      m_recordWritten(0), m_fieldWritten(0) {}

XCWebToolsResponseFormatterRecordsJson::~XCWebToolsResponseFormatterRecordsJson() = default;

bool XCWebToolsResponseFormatterRecordsJson::begin() {
    return m_writer->isBound() && m_writer->beginAnswer();
}

void XCWebToolsResponseFormatterRecordsJson::beginRecordGroup(int periodSeconds) {
    if (!m_writer->isBound())
        return;
    m_writer->writeRaw("{");
    m_writer->writeIntMember("period", periodSeconds, 0);
    m_writer->writeRaw(",\"records\":[");
}

int XCWebToolsResponseFormatterRecordsJson::endRecordGroup(int failed) {
    if (!m_writer->isBound())
        return 0;
    if (!failed)
        m_writer->writeRaw("]}");
    return m_writer->finish();
}

void XCWebToolsResponseFormatterRecordsJson::beginRecord(const LoggerDataRecord& record) {
    if (!m_writer->isBound())
        return;
    if (m_recordWritten)
        m_writer->writeRaw(",");
    m_recordWritten = 1;
    m_fieldWritten = 0;
    m_writer->writeRaw("{");
    m_writer->writeMember("dateTime", answerDate(record.date, true).data(), 0, 0);
    m_writer->writeRaw(",\"field\":[");
}

void XCWebToolsResponseFormatterRecordsJson::endRecord() {
    if (m_writer->isBound())
        m_writer->writeRaw("]}");
}

bool XCWebToolsResponseFormatterRecordsJson::openField(const char* type, const XCString& id) {
    if (!m_writer->isBound())
        return false;
    if (m_fieldWritten)
        m_writer->writeRaw(",");
    m_fieldWritten = 1;
    m_writer->writeRaw("{");
    int comma = 0;
    if (type != nullptr) {
        m_writer->writeMember("type", type, 0, 0);
        comma = 1;
    }
    m_writer->writeMember("id", answerEscaped(id).data(), comma, 0);
    return true;
}

void XCWebToolsResponseFormatterRecordsJson::writeField(const XCString& id, double value) {
    if (!openField(nullptr, id))
        return;
    m_writer->writeDoubleMember("value", value);
    m_writer->writeRaw("}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldComplex(const XCString& id,
                                                               const XCValueComplex* payload) {
    if (payload == nullptr || !openField("fieldComplex", id))
        return;
    m_writer->writeDoubleMember("value", payload->number);
    m_writer->writeIntMember("flags", payload->flags);
    m_writer->writeRaw("}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldFO(const XCString& id,
                                                          const XCValueComplexFO* payload) {
    if (payload == nullptr || !openField("fieldFO", id))
        return;
    m_writer->writeRaw(",\"elements\":[");
    for (size_t i = 0; i < payload->values.size(); ++i) {
        m_writer->writeRaw(i ? ",{" : "{");
        m_writer->writeDoubleMember("msec", i < payload->abscissae.size() ? payload->abscissae[i] : 0.0, 0);
        m_writer->writeDoubleMember("value", payload->values[i]);
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldFOWaveform(const XCString& id,
                                                                  const XCValueComplexXFO* payload) {
    if (payload == nullptr || !openField("fieldFO", id))
        return;
    m_writer->writeDoubleMember("waveformSemicycles", payload->firstParameter);
    m_writer->writeRaw(",\"elements\":[");
    for (size_t i = 0; i < payload->values.size(); ++i) {
        m_writer->writeRaw(i ? ",{" : "{");
        const XCString date = i < payload->times.size() ? answerDate(payload->times[i], false) : XCString();
        m_writer->writeMember("date", date.data(), 0, 0);
        m_writer->writeDoubleMember("value", payload->values[i]);
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldARM(const XCString& id,
                                                           const XCValueComplexARM* payload) {
    if (payload == nullptr || !openField("fieldARM", id))
        return;
    m_writer->writeRaw(",\"elements\":[");
    for (size_t i = 0; i < payload->values.size(); ++i) {
        m_writer->writeRaw(i ? ",{" : "{");
        m_writer->writeIntMember("harmonic", i < payload->orders.size() ? payload->orders[i] : 0, 0);
        m_writer->writeDoubleMember("value", payload->values[i]);
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldEVQ(const XCString& id,
                                                           const XCValueComplexEVQ* payload) {
    if (payload == nullptr || !openField("fieldEVQ", id))
        return;
    m_writer->writeDoubleMember("value", payload->value);
    m_writer->writeIntMember("phase", payload->phase);
    m_writer->writeDoubleMember("duration", payload->duration);
    m_writer->writeDoubleMember("averageValue", payload->averageValue);
    m_writer->writeDoubleMember("previousValue", payload->previousValue);
    m_writer->writeIntMember("eventType", payload->eventType);
    m_writer->writeStringMember("endForced", payload->endForced ? "T" : "F");
    if (!payload->profileValues.empty()) {
        m_writer->writeRaw(",\"semicycleVoltage\":[");
        for (size_t i = 0; i < payload->profileValues.size(); ++i) {
            m_writer->writeRaw(i ? ",{" : "{");
            const XCString date =
                i < payload->profileTimes.size() ? answerDate(payload->profileTimes[i], false) : XCString();
            m_writer->writeMember("date", date.data(), 0, 0);
            m_writer->writeDoubleMember("value", payload->profileValues[i]);
            m_writer->writeRaw("}");
        }
        m_writer->writeRaw("]");
    }
    m_writer->writeRaw("}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldXEVQ(const XCString& id,
                                                            const XCValueComplexXEVQ* payload) {
    if (payload == nullptr || !openField("fieldXEVQ", id))
        return;
    if (payload->valuePresent)
        m_writer->writeDoubleMember("value", payload->value);
    if (payload->previousValuePresent)
        m_writer->writeDoubleMember("previousValue", payload->previousValue);
    m_writer->writeIntMember("beginPhase", payload->beginPhase);
    m_writer->writeIntMember("endPhase", payload->endPhase);
    m_writer->writeDoubleMember("duration", payload->duration);
    m_writer->writeIntMember("eventType", payload->eventType);
    m_writer->writeIntMember("endForced", payload->endForced ? 1 : 0);
    m_writer->writeDoubleMember("hzNominal", payload->hzNominal);
    m_writer->writeDoubleMember("vNominal", payload->vNominal);
    m_writer->writeDoubleMember("vNominalL1", payload->vNominalL1);
    m_writer->writeDoubleMember("vNominalL2", payload->vNominalL2);
    m_writer->writeDoubleMember("vNominalL3", payload->vNominalL3);
    m_writer->writeDoubleMember("aNominal", payload->aNominal);
    m_writer->writeDoubleMember("pNominal", payload->pNominal);
    m_writer->writeDoubleMember("overvoltageThreshold", payload->overvoltageThreshold);
    m_writer->writeDoubleMember("sagThreshold", payload->sagThreshold);
    m_writer->writeDoubleMember("interruptionThreshold", payload->interruptionThreshold);
    m_writer->writeRaw("}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldCLW(const XCString& id,
                                                           const XCValueComplexCLW* payload) {
    if (payload == nullptr || !openField("fieldCLW", id))
        return;
    m_writer->writeRaw(",\"elements\":[");
    bool first = true;
    for (const XCValueComplexCLW::Closing& c : payload->closings) {
        m_writer->writeRaw(first ? "{" : ",{");
        first = false;
        m_writer->writeIntMember("contract", c.contract, 0);
        m_writer->writeIntMember("tariff", c.period);
        m_writer->writeIntMember("aeinc", c.activeIncrement);
        m_writer->writeIntMember("ceinc", c.capacitiveIncrement);
        m_writer->writeIntMember("ieinc", c.inductiveIncrement);
        m_writer->writeIntMember("md", c.maxDemand);
        m_writer->writeIntMember("exc", c.excess);
        m_writer->writeStringMember("mddate", answerDate(c.maxDemandTime, false).data());
        m_writer->writeStringMember("enddate", answerDate(c.periodEnd, false).data());
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldCLW102(const XCString& id,
                                                              const XCValueComplexRIFUKCLW* payload) {
    if (payload == nullptr || !openField("fieldCLW", id))
        return;
    m_writer->writeRaw(",\"elements\":[");
    bool first = true;
    for (const XCValueComplexRIFUKCLW::Closing& c : payload->closings) {
        m_writer->writeRaw(first ? "{" : ",{");
        first = false;
        m_writer->writeIntMember("contract", c.contract, 0);
        m_writer->writeIntMember("tariff", c.tariff);
        m_writer->writeIntMember("aeTarif", c.activeTariff);
        m_writer->writeIntMember("ceTarif", c.capacitiveTariff);
        m_writer->writeIntMember("ieTarif", c.inductiveTariff);
        m_writer->writeIntMember("mdTotal", c.maxDemandTotal);
        m_writer->writeIntMember("mdTarif", c.maxDemandTariff);
        m_writer->writeStringMember("cierreDate", answerDate(c.closingTime, false).data());
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldMEKES(const XCString& id,
                                                             const XCValueComplexMEKES* payload) {
    if (payload == nullptr || !openField("fieldMEKES", id))
        return;
    m_writer->writeRaw(",\"element\":{");
    m_writer->writeMember("socketName", answerEscaped(payload->socket).data(), 0, 0);
    m_writer->writeDoubleMember("energy", payload->energy);
    m_writer->writeDoubleMember("tag", payload->tag);
    if (payload->serial != 0.0 && payload->serial != kRecordsJsonNoSerial)
        m_writer->writeDoubleMember("serial", payload->serial);
    m_writer->writeStringMember("requestdate", answerDate(payload->begin, false).data());
    m_writer->writeStringMember("enddate", answerDate(payload->end, false).data());
    m_writer->writeRaw("}}");
}

void XCWebToolsResponseFormatterRecordsJson::writeFieldHAC(const XCString& id,
                                                           const XCValueComplexHAC* payload) {
    if (payload == nullptr || !openField("fieldHAC", id))
        return;
    m_writer->writeRaw(",\"elements\":[");
    for (size_t i = 0; i < payload->codes.size(); ++i) {
        m_writer->writeRaw(i ? ",{" : "{");
        const XCWString user = i < payload->userNames.size() ? payload->userNames[i] : XCWString();
        const XCWString office = i < payload->officeNames.size() ? payload->officeNames[i] : XCWString();
        m_writer->writeMember("userName", answerEscaped(user).data(), 0, 0);
        m_writer->writeStringMember("officeName", answerEscaped(office).data());
        m_writer->writeIntMember("action", payload->codes[i]);
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]}");
}
