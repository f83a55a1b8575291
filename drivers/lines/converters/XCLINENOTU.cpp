#include "drivers/lines/converters/XCLINENOTU.h"

#include <chrono>

#include "drivers/lines/converters/ConverterSupport.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

const char* notuProtocolText(int protocol) {
    return protocol == 1 ? "TCP" : protocol == 2 ? "ModbusTCP" : "UDP";
}

const char* notuParityText(int parity) {
    return parity == 1 ? "Odd" : parity == 2 ? "Even" : "None";
}

// A JSON string written by the JSON writer.
std::string notuQuoted(const std::string& text) {
    XCString out;
    JsonValue::appendQuotedUtf8(text.c_str(), out);
    return out.data() != nullptr ? std::string(out.data(), static_cast<size_t>(out.length())) : "\"\"";
}

// The answer as a JSON object; false when it is none.
bool parseNotuObject(const std::string& text, JsonDocument& document) {
    return document.parse(text.c_str()) && document.getRoot() != nullptr &&
           document.getRoot()->getKind() == JsonValue::KindObject;
}

} // namespace

XCLINENOTU::XCLINENOTU() : m_port(80) {}

XCLINENOTU::~XCLINENOTU() {}

XCLINENOTU::Session::Session(XCLINENOTU& client, int waitMs)
    : m_lock(client.m_sessionMutex, std::chrono::milliseconds(waitMs)) {}

int XCLINENOTU::get(const char* path, std::string* body) {
    ConverterHttpRequest r;
    r.host = &m_host;
    r.port = m_port;
    r.path = path;
    r.token = &m_token;
    return converterHttp(r, body);
}

int XCLINENOTU::put(const char* path, const std::string& body) {
    ConverterHttpRequest r;
    r.method = ConverterHttpRequest::Put;
    r.host = &m_host;
    r.port = m_port;
    r.path = path;
    r.body = body.data();
    r.bodyLength = static_cast<int>(body.size());
    r.token = &m_token;
    return converterHttp(r, nullptr);
}

std::string XCLINENOTU::loginBody(const std::string& user, const std::string& password) {
    return "{ \"Username\":" + notuQuoted(user) + ", \"Password\":" + notuQuoted(password) + " }";
}

std::string XCLINENOTU::protocolBody(const NotuSetupRecord& r) {
    return "{ \"Protocol\":" + notuQuoted(notuProtocolText(r.protocol)) +
           ", \"Port\": " + std::to_string(r.port) + ", \"Timeout\": " + std::to_string(r.timeout) +
           ", \"TXDelay\": " + std::to_string(r.txDelay) + " }";
}

std::string XCLINENOTU::serialPortBody(const NotuSetupRecord& r) {
    return "{ \"Interface\":" + notuQuoted(r.interface == 485 ? "485" : "232") +
           ",\"BaudRate\":" + std::to_string(baudCodeToRate(r.speed)) +
           ",\"DataBits\":" + std::to_string(r.dataBits) +
           ",\"Parity\":" + notuQuoted(notuParityText(r.parity)) +
           ",\"StopBits\":" + std::to_string(r.stopBits) + " }";
}

bool XCLINENOTU::connect(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password) {
    m_host = converterUtf8(host);
    m_port = port;
    m_user = converterUtf8(user);
    m_password = converterUtf8(password);
    if (login())
        return true;
    logMessage(LogErr, L"Could not get token from '%ls'!", host != nullptr ? host : L"");
    return false;
}

bool XCLINENOTU::login() {
    const std::string body = loginBody(m_user, m_password);
    ConverterHttpRequest r;
    r.method = ConverterHttpRequest::Post;
    r.host = &m_host;
    r.port = m_port;
    r.path = "/api/v1/login";
    r.body = body.data();
    r.bodyLength = static_cast<int>(body.size());
    r.user = &m_user;
    r.password = &m_password;
    std::string answer;
    const int status = converterHttp(r, &answer);
    // A 204 answer carries no token: it fails at the parse like any other.
    if (status != 200 && status != 204)
        return false;
    JsonDocument document;
    std::string token;
    if (!parseNotuObject(answer, document) ||
        !converterJsonText(document.getRoot()->findByPath(L"Token"), token))
        return false;
    m_token = token;
    return true;
}

bool XCLINENOTU::readDeviceInfo(JsonDocument& document) {
    std::string body;
    if (get("/api/v1/device-info", &body) != 200)
        return false;
    return document.parse(body.c_str());
}

bool XCLINENOTU::readProtocol(NotuSetupRecord& record) {
    std::string body;
    JsonDocument document;
    if (get("/api/v1/protocol", &body) != 200 || !parseNotuObject(body, document))
        return false;
    const JsonValue* root = document.getRoot();
    std::string protocol;
    int port, timeout, txDelay;
    if (!converterJsonText(root->findByPath(L"Protocol"), protocol) ||
        !converterJsonInt(root->findByPath(L"Port"), port) ||
        !converterJsonInt(root->findByPath(L"Timeout"), timeout) ||
        !converterJsonInt(root->findByPath(L"TXDelay"), txDelay))
        return false;
    if (protocol == "UDP")
        record.protocol = 0;
    else if (protocol == "TCP")
        record.protocol = 1;
    else if (protocol == "ModbusTCP")
        record.protocol = 2;
    else
        return false;
    record.port = port;
    record.timeout = timeout;
    record.txDelay = txDelay;
    return true;
}

bool XCLINENOTU::readSerialPort(NotuSetupRecord& record) {
    std::string body;
    JsonDocument document;
    if (get("/api/v1/serial-port", &body) != 200 || !parseNotuObject(body, document))
        return false;
    const JsonValue* root = document.getRoot();
    std::string interface, parity;
    int baudRate, dataBits, stopBits;
    if (!converterJsonText(root->findByPath(L"Interface"), interface) ||
        !converterJsonInt(root->findByPath(L"BaudRate"), baudRate) ||
        !converterJsonInt(root->findByPath(L"DataBits"), dataBits) ||
        !converterJsonText(root->findByPath(L"Parity"), parity) ||
        !converterJsonInt(root->findByPath(L"StopBits"), stopBits))
        return false;
    record.interface = interface == "485" ? 485 : 232;
    record.speed = baudRateToCode(baudRate);
    record.dataBits = dataBits;
    record.parity = parity == "Even" ? 2 : parity == "Odd" ? 1 : 0;
    record.stopBits = stopBits;
    return true;
}

bool XCLINENOTU::writeProtocol(NotuSetupRecord& record) {
    // The converter's own timeout and delay go back unchanged; without them
    // nothing is written.
    NotuSetupRecord current;
    if (!readProtocol(current))
        return false;
    record.timeout = current.timeout;
    record.txDelay = current.txDelay;
    const int status = put("/api/v1/protocol", protocolBody(record));
    return status == 200 || status == 204;
}

bool XCLINENOTU::writeSerialPort(const NotuSetupRecord& record) {
    const int status = put("/api/v1/serial-port", serialPortBody(record));
    return status == 200 || status == 204;
}

bool XCLINENOTU::probe() {
    ConverterHttpRequest r;
    r.host = &m_host;
    r.port = m_port;
    r.path = "/api/v1/device-info";
    r.user = &m_user;
    r.password = &m_password;
    return converterHttp(r, nullptr) == 200;
}

void XCLINENOTU::writeDeviceCfg(const NotuSetupRecord& r, XmlDocument& document) {
    document.clear();
    XmlNode* root = document.createRoot(L"deviceCfg");
    if (r.hasNetwork) {
        XmlNode* network = converterChild(root, L"network");
        network->setChildTextUtf8(L"ip", converterDotted(r.ip).c_str());
        network->setChildTextUtf8(L"netmask", converterDotted(r.netmask).c_str());
        network->setChildTextUtf8(L"gateway", converterDotted(r.gateway).c_str());
    }
    XmlNode* serial = converterChild(root, L"serial");
    serial->setChildInt(L"interface", r.interface);
    serial->setChildInt(L"baudrate", baudCodeToRate(r.speed));
    serial->setChildInt(L"databits", r.dataBits);
    serial->setChildTextUtf8(L"parity", notuParityText(r.parity));
    serial->setChildInt(L"stopbits", r.stopBits);
    XmlNode* protocol = converterChild(root, L"protocol");
    protocol->setChildTextUtf8(L"protocol", notuProtocolText(r.protocol));
    protocol->setChildInt(L"tcpudp_port", r.port);
}

void XCLINENOTU::readDeviceCfg(const XmlDocument& document, NotuSetupRecord& record) {
    const XmlNode* root = document.getRoot();
    const std::string protocol = converterChildText(root, L"protocol/protocol", "UDP");
    record.protocol = protocol == "TCP" ? 1 : protocol == "ModbusTCP" ? 2 : 0;
    record.port = converterChildNumber(root, L"protocol/tcpudp_port", "10001");
}
