#include "model/tables/BuilderParts.h"

#include <cstdarg>
#include <cwchar>
#include <initializer_list>

#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/TextXml.h"
#include "foundation/xml/XmlEscape.h"
#include "model/variables/XCVSVariable.h"

TextIdPart::TextIdPart(int32_t id) {
    formatStringIdA(id, m_text);
}

TextDescription& TextDescription::appendPart(const char* part) {
    XCString element;
    makeTextXml(element, part, static_cast<const char*>(nullptr));
    m_xml.append(element);
    return *this;
}

TextDescription& TextDescription::id(int32_t textId) {
    return appendPart(TextIdPart(textId));
}

TextDescription& TextDescription::text(const char* literal) {
    return appendPart(literal);
}

TextDescription& TextDescription::param(int32_t textId, int32_t value) {
    XCString element;
    makeTextParamsXml(element, TextIdPart(textId), value);
    m_xml.append(element);
    return *this;
}

TextDescription& TextDescription::spaced(const char* literal) {
    if (literal && *literal)
        appendPart(" ").appendPart(literal);
    return *this;
}

TextDescription& TextDescription::languageNumber(int32_t textId, int64_t value) {
    XCString utf8;
    getLanguageStringUtf8(textId, utf8);
    XCWString format;
    utf8ToWide(format, utf8);
    XCString filled;
    wideToUtf8(filled, XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(value)}));
    // Wrapped here rather than by makeTextXml, which would take a text
    // beginning with "<text" or "IDS_" as an element or a text id.
    XCString escaped;
    escapeXmlUtf8(escaped, filled);
    m_xml.appendChars("<textStr>");
    m_xml.append(escaped);
    m_xml.appendChars("</textStr>");
    return *this;
}

VariableName::VariableName(const wchar_t* format, ...) {
    // Printed into a roomy buffer first, so that a long result is cut
    // cleanly instead of being left to what the C library does on overflow.
    wchar_t wide[256];
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(wide, sizeof wide / sizeof wide[0], format, args);
    va_end(args);
    if (n < 0)
        wide[0] = L'\0';
    std::wcsncpy(m_text, wide, 31);
    m_text[31] = L'\0';
}

namespace {

const char* const kTariffWords[] = {"", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"};
const wchar_t* const kTariffWordsW[] = {L"", L"T1", L"T2", L"T3", L"T4", L"T5", L"T6", L"T7", L"T8", L"T9"};
const char* const kContractWords[] = {"", "C1", "C2", "C3"};
const wchar_t* const kContractWordsW[] = {L"", L"C1", L"C2", L"C3"};

} // namespace

const wchar_t* phaseDigit(int32_t phase) {
    static const wchar_t* const kDigits[] = {L"1", L"2", L"3"};
    return phase >= 1 && phase <= 3 ? kDigits[phase - 1] : L"";
}

const char* tariffWord(int32_t tariff) {
    return tariff >= 1 && tariff <= 9 ? kTariffWords[tariff] : "";
}
const wchar_t* tariffWordW(int32_t tariff) {
    return tariff >= 1 && tariff <= 9 ? kTariffWordsW[tariff] : L"";
}
const char* contractWord(int32_t contract) {
    return contract >= 1 && contract <= 3 ? kContractWords[contract] : "";
}
const wchar_t* contractWordW(int32_t contract) {
    return contract >= 1 && contract <= 3 ? kContractWordsW[contract] : L"";
}

void setBuiltFlags(XCVSVariable& variable, bool store, int32_t stdType, int32_t stdCode, bool forceable) {
    XCVSFlagSet flags;
    flags.set(2).set(4);
    if (store) {
        variable.setStoreInfo(stdType, stdCode);
        flags.set(5).set(6);
    }
    if (forceable)
        flags.set(kFlagForceable);
    variable.setFlags(flags);
}

void setFlagList(XCVSVariable& variable, std::initializer_list<int32_t> bits) {
    XCVSFlagSet flags;
    for (int32_t bit : bits)
        flags.set(static_cast<size_t>(bit));
    variable.setFlags(flags);
}
