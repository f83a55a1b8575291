// The JSON text is checked against independent readers and writers: jq and
// python3's json module.
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"

#include "support/RunProgram.h"

#include "JsonTestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

const char* const kPython = "/usr/bin/python3";
const char* const kJq = "/usr/bin/jq";

// A tree holding everything the writer must escape or replace: every control
// character, quotes and backslashes, characters beyond the basic plane,
// broken surrogates, units no UTF-8 form carries, not-a-number and the
// infinities, an empty member name and named array elements.
JsonValue* awkwardTree() {
    JsonValue* root = jsonObject();
    std::wstring controls;
    for (wchar_t c = 1; c < 0x20; ++c)
        controls += c;
    controls += L"\x7f\"\\/";
    root->appendChild(jsonString(L"controls", controls.c_str()));
    root->appendChild(jsonString(L"tab\tname\x01", L"\u00e9\u20ac\U0001F600\xD83D\xDE00"));
    std::wstring broken = L"a";
    broken += static_cast<wchar_t>(0xD800);
    broken += L'b';
    broken += static_cast<wchar_t>(0xDC00);
    broken += static_cast<wchar_t>(0xFFFFFF80);
    broken += static_cast<wchar_t>(0x110000);
    root->appendChild(jsonString(L"broken", broken.c_str()));
    JsonValue* numbers = root->addContainer(JsonValue::KindArray, L"numbers");
    const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, -0.0, 0.1, 1e300, 5e-324, 2.0};
    for (double d : values)
        numbers->setDouble(d);
    numbers->setInt(INT32_MIN);
    numbers->appendChild(jsonInt(L"named element", 7));
    root->addContainer(JsonValue::KindObject, L"");
    return root;
}

// What python makes of the tree above, dumped with sorted keys.
const char* const kAwkwardAsPython =
    "{\"\": {}, \"broken\": \"ab\\ufffd\\ufffd\", \"controls\": "
    "\"\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f\\u0010\\u0011"
    "\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f"
    "\\u007f\\\"\\\\/\", \"numbers\": [null, null, null, 0, 0.1, 1e+300, 5e-324, 2, -2147483648, 7], "
    "\"tab\\tname\\u0001\": \"\\u00e9\\u20ac\\ud83d\\ude00\\ud83d\\ude00\"}";

TEST(JsonPeers, WrittenTextIsJsonForPythonAndJq) {
    std::unique_ptr<JsonValue> tree(awkwardTree());
    const std::string text = jsonText(*tree);

    // Strict: bytes must be UTF-8 and the text JSON; the result is dumped
    // back with sorted keys for comparison.
    const ProgramResult loaded =
        runProgram({kPython, "-c",
                    "import sys, json\n"
                    "data = json.loads(sys.stdin.buffer.read().decode('utf-8', 'strict'))\n"
                    "print(json.dumps(data, sort_keys=True, ensure_ascii=True))\n"},
                   text);
    ASSERT_EQ(loaded.exitCode, 0) << text;
    EXPECT_EQ(loaded.output, std::string(kAwkwardAsPython) + "\n");

    const ProgramResult jq = runProgram(
        {kJq, "-c", "[.numbers[0:3] == [null,null,null], .[\"\"] == {}, (.controls | length)]"}, text);
    EXPECT_EQ(jq.exitCode, 0) << text;
    EXPECT_EQ(jq.output, "[true,true,35]\n");
    const ProgramResult jqWhole = runProgram({kJq, "."}, text);
    EXPECT_EQ(jqWhole.exitCode, 0) << text;
}

// Python makes data that is hard to write and read; the same generator runs
// in both scripts so the second can compare what we wrote with the original.
const char* const kAwkwardData =
    "import json, sys\n"
    "controls = ''.join(chr(c) for c in range(1, 32)) + '\\x7f\"\\\\/'\n"
    "data = {\n"
    "  'controls': controls, 'unicode': '\\u00e9\\u20ac\\U0001F600\\uffff\\U0010FFFF',\n"
    "  controls: 'key with controls', '': 'empty key', 'sp ace': [],\n"
    "  'ints': [0, -0, 1, -1, 2147483647, -2147483648, 10**2],\n"
    "  'floats': [0.1, -0.0, 1e-300, 5e-324, 1.7976931348623157e308, 2.5, 123456789.125, 1/3],\n"
    "  'literals': [True, False, None], 'nested': [[[]], {}, [{'a': [{'b': {}}]}]],\n"
    "  'deep': [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]],\n"
    "}\n";

TEST(JsonPeers, PythonTextReadsEqualAndWritesBackEqual) {
    const char* const dumps[] = {
        "print(json.dumps(data, ensure_ascii=True))",
        "sys.stdout.buffer.write(json.dumps(data, ensure_ascii=False).encode('utf-8'))",
        "print(json.dumps(data, ensure_ascii=False, indent='\\t', separators=(' , ', ' :\\r\\n')))",
    };
    for (const char* dump : dumps) {
        SCOPED_TRACE(dump);
        const ProgramResult made = runProgram({kPython, "-c", std::string(kAwkwardData) + dump + "\n"});
        ASSERT_EQ(made.exitCode, 0);

        JsonDocument doc;
        ASSERT_TRUE(doc.parse(made.output.c_str())) << made.output;
        const JsonValue* root = doc.getRoot();
        XCWString unicode;
        root->getMemberText(unicode, L"unicode", nullptr);
        const std::wstring wantUnicode = L"\u00e9\u20ac\xD83D\xDE00\uffff\xDBFF\xDFFF";
        EXPECT_EQ(std::wstring(unicode.data(), static_cast<size_t>(unicode.length())), wantUnicode);
        EXPECT_EQ(root->findByPath(L"floats")->childCount(), 8);

        XCString written;
        doc.toString(written);
        const ProgramResult compared = runProgram(
            {kPython, "-c",
             std::string(kAwkwardData) +
                 "back = json.loads(sys.stdin.buffer.read().decode('utf-8', 'strict'))\n"
                 "def same(a, b):\n"
                 "    if isinstance(a, float) or isinstance(b, float):\n"
                 "        return float(a) == float(b)\n"
                 "    if isinstance(a, list):\n"
                 "        return isinstance(b, list) and len(a) == len(b) and all(map(same, a, b))\n"
                 "    if isinstance(a, dict):\n"
                 "        return isinstance(b, dict) and list(a) == list(b) and all(same(a[k], b[k]) for k "
                 "in a)\n"
                 "    return type(a) == type(b) and a == b\n"
                 "sys.exit(0 if same(data, back) else 1)\n"},
            std::string(written.data(), static_cast<size_t>(written.length())));
        EXPECT_EQ(compared.exitCode, 0) << written.data();
    }
}

} // namespace
