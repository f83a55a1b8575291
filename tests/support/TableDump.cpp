/*
 * Flattens the variables of a table into plain rows and prints them in two forms. rowOf copies
 * what one variable holds, rowsOf does so in the table's iteration order, and both printTable and
 * tableJson work from those rows. tableJson also replaces the unit codes that depend on the
 * process by their text, so that they do not vary with what ran before.
 */
#include "support/TableDump.h"

#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

#include <cstdio>
#include <sstream>

// The value, store and use parts may each be absent; the row then keeps its defaults for them.
// Name and description are copied into the row's own strings, so the row does not point into the
// variable.
VariableRow rowOf(XCVSVariable& v) {
    VariableRow r;
    r.name = v.getName().data();
    r.code = v.getCode();
    if (const XCVSValueInfo* value = v.getValueInfoConst()) {
        r.type = value->getType();
        r.aggregation = value->getAggregation();
        r.unit = value->getUnits();
        r.unitsFactor = value->getUnitsFactor();
        r.decimals = value->getDecimals();
    }
    r.displayUnitsFactor = v.getDisplayUnitsFactor();
    r.displayDecimals = v.getDisplayDecimals();
    if (XCVSStoreInfo* store = v.getStoreInfo()) {
        r.stored = true;
        r.storeType = store->getStoreType();
        r.storeCode = store->getStoreCode();
    }
    // Bits 0 to 33 are looked at, so the mask needs 64 bits: 0x200000001 yields flags 0 and 33.
    // Higher bits do not reach the row.
    uint64_t flags = 0;
    v.getFlags(flags);
    for (int bit = 0; bit < 34; ++bit)
        if (flags >> bit & 1)
            r.flags.push_back(bit);
    if (const XCVSUseInfo* use = v.getUseInfoConst())
        r.description = use->getText().data();
    return r;
}

std::vector<VariableRow> rowsOf(const XCDriverVars& table) {
    std::vector<VariableRow> rows;
    for (auto it = table.begin(); it != table.end(); ++it)
        rows.push_back(rowOf(*it->second));
    return rows;
}

std::vector<std::wstring> namesOf(const XCDriverVars& table) {
    std::vector<std::wstring> names;
    for (auto it = table.begin(); it != table.end(); ++it)
        names.push_back(it->second->getName().data());
    return names;
}

std::string printTable(const XCDriverVars& table) {
    std::ostringstream out;
    for (const VariableRow& r : rowsOf(table)) {
        // snprintf cuts the text at 159 bytes, so a very long name costs the columns after it but
        // cannot overrun the buffer.
        char head[160];
        std::snprintf(head, sizeof head, "%-16ls %08X type %04X agg %3d unit %3d e%-3d dec %d",
                      r.name.c_str(), r.code, static_cast<unsigned>(r.type), r.aggregation, r.unit,
                      r.unitsFactor, r.decimals);
        out << head;
        if (r.stored) {
            char store[48];
            std::snprintf(store, sizeof store, " store %04X/%d", static_cast<unsigned>(r.storeType),
                          r.storeCode);
            out << store;
        }
        out << " flags {";
        for (size_t i = 0; i < r.flags.size(); ++i)
            out << (i ? "," : "") << r.flags[i];
        out << "} " << r.description << "\n";
    }
    return out.str();
}

namespace {

// Bytes from 0x80 up pass unchanged, so the text must already be UTF-8 for the result to be valid
// JSON. The unsigned loop variable keeps such bytes out of the c < 0x20 branch, where a negative
// char would land.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A wide text with every character beyond ASCII as a \u escape.
std::string jsonWide(const wchar_t* text) {
    std::string out = "\"";
    for (; *text != 0; ++text) {
        const wchar_t c = *text;
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x80) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c) & 0xFFFFu);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A user unit's code is handed out by the process-wide unit table in the
// order units are first registered, so it depends on what ran before in the
// process; its text is what the table means.
std::string jsonUnit(int32_t code) {
    // The unit is thus a number for a code below kFirstUserUnitCode and a quoted string for the
    // others; whoever parses the JSON must accept both.
    if (code < kFirstUserUnitCode)
        return std::to_string(code);
    XCWString text;
    unitTokenFromCode(text, code);
    return jsonWide(text.data());
}

// Each character beyond ASCII becomes one '?', unlike the escapes of jsonWide, so two different
// names can print alike.
std::string jsonName(const std::wstring& name) {
    std::string narrow;
    for (wchar_t c : name)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return jsonText(narrow);
}

} // namespace

std::string tableJson(const XCDriverVars& table) {
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (const VariableRow& r : rowsOf(table)) {
        // The comma goes before each row but the first, so none trails; an empty table gives just
        // the two brackets on separate lines.
        out << (first ? "" : ",") << "\n{\"name\":" << jsonName(r.name) << ",\"code\":" << r.code
            << ",\"type\":" << r.type << ",\"aggregation\":" << r.aggregation
            << ",\"unit\":" << jsonUnit(r.unit) << ",\"unitsFactor\":" << r.unitsFactor
            << ",\"decimals\":" << r.decimals << ",\"displayUnitsFactor\":" << r.displayUnitsFactor
            << ",\"displayDecimals\":" << r.displayDecimals << ",\"storeType\":";
        // Null rather than 0 keeps a variable without store information apart from one whose store
        // type is 0.
        if (r.stored)
            out << r.storeType << ",\"storeCode\":" << r.storeCode;
        else
            out << "null,\"storeCode\":null";
        out << ",\"flags\":[";
        for (size_t i = 0; i < r.flags.size(); ++i)
            out << (i ? "," : "") << r.flags[i];
        out << "],\"description\":" << jsonText(r.description) << "}";
        first = false;
    }
    out << "\n]\n";
    return out.str();
}
