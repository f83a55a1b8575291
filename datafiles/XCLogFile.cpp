/*
 * Renders downloaded log records as text markup, reusing the eva record format with a different
 * year base. getRecordText reads the record's two numbers and passes them to the static
 * recordText, which first picks a group key, a detail key and an optional parameter, and then
 * writes them out in one of three shapes. Input and output names come from a table that is filled
 * once.
 */
#include "datafiles/XCLogFile.h"

#include <cstdio>

#include "foundation/text/TextIds.h"
#include "model/values/XCValue.h"

namespace {

// Stays in place for codes that no case below recognises.
constexpr int kLogGenericDetail = 39489;

// "Mm-Xn" for module m with numbers 1 to `firstModuleCount` on module 0 and
// 1 to 8 on modules 1 to 4; null otherwise.
const char* logModuleName(unsigned offset, char letter, unsigned firstModuleCount) {
    // Static, so returned pointers stay valid after the call. Six bytes hold exactly five
    // characters such as "M4-E8" and the terminator.
    static char names[2][5][8][6];
    static const bool filled = [] {
        for (int l = 0; l < 2; ++l)
            for (int m = 0; m < 5; ++m)
                for (int n = 0; n < 8; ++n)
                    std::snprintf(names[l][m][n], sizeof names[l][m][n], "M%d-%c%d", m, l == 0 ? 'S' : 'E',
                                  n + 1);
        return true;
    }();
    static_cast<void>(filled);
    // Offset 17 is module 1, number 1, hence "M1-S2" for inputs. Numbers past the module's count,
    // and modules above 4, have no name, which also keeps the table index in range.
    const unsigned module = offset / 16;
    const unsigned number = offset % 16;
    if (module > 4 || number >= (module == 0 ? firstModuleCount : 8u))
        return nullptr;
    return names[letter == 'S' ? 0 : 1][module][number];
}

XCString logKey(int number) {
    XCString key;
    makeStringId(number, key);
    return key;
}

} // namespace

XCLogFile::XCLogFile(bool rejectEqualDates) : XCEvaFile(rejectEqualDates, 2013) {}

XCLogFile::~XCLogFile() = default;

const char* XCLogFile::inputName(unsigned offset) {
    return logModuleName(offset, 'S', 4);
}

const char* XCLogFile::outputName(unsigned offset) {
    return logModuleName(offset, 'E', 2);
}

void XCLogFile::getRecordText(XCValue& value) const {
    const unsigned kind = static_cast<uint16_t>(static_cast<int>(group()));
    // The local variable hides the method of the same name, so this-> is required.
    const unsigned code = static_cast<uint16_t>(static_cast<int>(this->code()));
    value.setString(recordText(kind, code).data());
}

XCString XCLogFile::recordText(unsigned kind, unsigned code) {
    int group = 39488;
    int detail = kLogGenericDetail;
    int integer = -1;           // an integer parameter when >= 0
    const char* name = nullptr; // a name: literal alone, or the parameter of the detail
    bool nameAsParameter = false;

    switch (kind) {
    case 0:
        group = 39490;
        // Codes 2 to 4 share one key with the integers 1 to 3, and codes 5 to 7 share the next one
        // in the same way: code 6 gives 39498 with 2. Code 10 keeps the generic detail.
        if (code <= 1)
            detail = 39495 + static_cast<int>(code);
        else if (code <= 4)
            detail = 39497, integer = static_cast<int>(code) - 1;
        else if (code <= 7)
            detail = 39498, integer = static_cast<int>(code) - 4;
        else if (code == 8 || code == 9)
            detail = 39499 + static_cast<int>(code) - 8;
        else if (code >= 11 && code <= 13)
            detail = 39501 + static_cast<int>(code) - 11;
        break;
    case 1: {
        group = 39491;
        static const int alarms[] = {39092, 39531, 39532, 39533, 39525, 39526, 39534, 39535};
        // Code 1041 is input offset 17, "M1-S2", and code 1553 is output offset 17, "M1-E2". An
        // offset without a name leaves name null, so the generic detail is written instead.
        if (code <= 12)
            detail = 39504 + static_cast<int>(code);
        else if (code >= 17 && code <= 24)
            detail = alarms[code - 17];
        else if (code >= 1024 && code < 1536)
            name = inputName(code - 1024);
        else if (code >= 1536)
            name = outputName(code - 1536);
        break;
    }
    case 2:
        group = 39492;
        if (code <= 2)
            detail = 39517 + static_cast<int>(code);
        break;
    case 3:
        group = 39493;
        // Code 35 is 2 x 16 + 3, which gives key 39538 with the integer 4.
        if (code < 128 && code % 16 <= 3)
            detail = 39536 + static_cast<int>(code / 16), integer = static_cast<int>(code % 16) + 1;
        break;
    case 4: {
        group = 39494;
        static const int states[] = {39520, 39522, 39521, 39523};
        const unsigned j = code / 1024;
        // The test of j comes first, so states is never indexed past its four entries. Code 3089
        // splits into j = 3 and offset 17: key 39523 with the name "M1-S2". Without a name the
        // detail stays generic.
        if (j <= 3 && (name = inputName(code % 1024)) != nullptr) {
            detail = states[j];
            nameAsParameter = true;
        }
        break;
    }
    default:
        break;
    }

    XCString text("<textId>");
    text.append(logKey(group));
    text += "</textId><textStr>: </textStr>";
    // A name on its own replaces the detail key altogether; otherwise a name or an integer becomes
    // the parameter of that key, and with neither the key stands alone.
    if (name != nullptr && !nameAsParameter) {
        text += "<textStr>";
        text += name;
        text += "</textStr>";
    } else if (name != nullptr || integer >= 0) {
        text += "<textParams><textId>";
        text.append(logKey(detail));
        text += "</textId>";
        if (name != nullptr) {
            text += "<paramStr>";
            text += name;
            text += "</paramStr>";
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%d", integer);
            text += "<paramInteger>";
            text += number;
            text += "</paramInteger>";
        }
        text += "</textParams>";
    } else {
        text += "<textId>";
        text.append(logKey(detail));
        text += "</textId>";
    }
    return text;
}
