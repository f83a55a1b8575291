/*
 * Checks the JSON value node: construction, copying, typed setters, path lookup, getters, child
 * ownership and factories. Most tests build a small tree and compare its printed text; the lookup
 * tests compare node addresses, so they also tell which of several equal members was found. Tables
 * write kinds as bare numbers: 0 bool, 1 null, 2 int, 3 double, 4 string, 5 array, 6 object. Each
 * test makes its own values, so the tests can run in any order.
 */
#include "foundation/codec/XCGuid.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/StdRuntimeException.h"

#include "JsonTestText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>
#include <string>

namespace {

// Takes a plain function pointer, so the lambdas passed in can capture nothing and must build
// their values themselves. Another exception type is not caught here and fails the test through
// the framework.
void expectUnexpectedSituation(void (*call)()) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const StdRuntimeException& e) {
        EXPECT_STREQ(e.what(), "Unexpected situation!");
    }
}

TEST(JsonValue, ConstructionStoresTheFieldOfItsKind) {
    const double nan = std::nan("");
    // One number argument feeds three kinds differently. An int truncates toward zero (-2.9 gives
    // -2), is held to the int range (3e10 gives INT_MAX) and turns NaN into 0. A bool tests for
    // non-zero instead of truncating, so 0.5 gives 1. A kind outside 0 to 6 becomes an object, and
    // a null text reads as empty.
    struct Case {
        int32_t kind;
        double number;
        const wchar_t* text;
        int32_t wantKind;
        int32_t wantInt;
        double wantDouble;
        const wchar_t* wantText;
    } cases[] = {
        {9, 5.0, nullptr, 6, 0, 0.0, L""},
        {-1, 5.0, nullptr, 6, 0, 0.0, L""},
        {2, -2.9, nullptr, 2, -2, 0.0, L""},
        {2, 2.9, nullptr, 2, 2, 0.0, L""},
        {2, 3e10, nullptr, 2, INT_MAX, 0.0, L""},
        {2, -3e10, nullptr, 2, INT_MIN, 0.0, L""},
        {2, HUGE_VAL, nullptr, 2, INT_MAX, 0.0, L""},
        {2, nan, nullptr, 2, 0, 0.0, L""},
        {0, 0.5, nullptr, 0, 1, 0.0, L""},
        {0, 0.0, nullptr, 0, 0, 0.0, L""},
        {3, 0.25, nullptr, 3, 0, 0.25, L""},
        {4, 7.0, L"text", 4, 0, 0.0, L"text"},
        {4, 7.0, nullptr, 4, 0, 0.0, L""},
        {1, 7.0, L"ignored", 1, 0, 0.0, L""},
        {5, 7.0, L"ignored", 5, 0, 0.0, L""},
    };
    for (const auto& c : cases) {
        JsonValue v(c.kind, c.number, c.text);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(v.getKind(), c.wantKind);
        EXPECT_EQ(v.getInt(), c.wantInt);
        EXPECT_EQ(v.getDouble(), c.wantDouble);
        EXPECT_EQ(wideText(v.getString()), c.wantText);
        EXPECT_TRUE(v.getName().isEmpty());
        EXPECT_EQ(v.childCount(), 0);
    }
}

// The caller owns the returned root and must delete it. The pointers addContainer gives back
// belong to their parent and are used here only to fill the new nodes.
JsonValue* sampleTree() {
    JsonValue* root = jsonObject();
    root->appendChild(jsonInt(L"a", 1));
    JsonValue* list = root->addContainer(JsonValue::KindArray, L"list");
    // On an array this adds an unnamed string element; it does not turn the list into a string.
    list->setString(L"x");
    list->addNull();
    JsonValue* inner = list->addContainer(JsonValue::KindObject);
    inner->setMemberDouble(L"d", 2.5);
    return root;
}

TEST(JsonValue, CopiesAreDeepAndAssignmentSurvivesItsOwnSubtree) {
    std::unique_ptr<JsonValue> original(sampleTree());
    original->setName(L"root");
    const std::string text = jsonText(*original);
    EXPECT_EQ(text, "\"root\": {\"a\": 1,\"list\": [\"x\",null,{\"d\": 2.5}]}");

    JsonValue copy(*original);
    // Both edits touch the original after the copy was made, one of them a level down. A child
    // shared between the two trees would change the text of the copy.
    original->findByPath(L"list")->clearChildren();
    original->setMemberInt(L"a", 9);
    EXPECT_EQ(jsonText(copy), text);

    // The target starts with another kind, a text and a child of its own, so anything the
    // assignment fails to replace shows up in the printed text.
    JsonValue target(JsonValue::KindString, 0, L"old");
    target.appendChild(jsonInt(3));
    target = copy;
    EXPECT_EQ(jsonText(target), text);

    // Self-assignment through a reference. Clearing the children before copying them would leave
    // an empty object here.
    const JsonValue& itself = target;
    target = itself;
    EXPECT_EQ(jsonText(target), text);

    // The source lies inside the target: it must be copied before the old
    // children go.
    JsonValue* inner = target.findByPath(L"list");
    ASSERT_NE(inner, nullptr);
    // The name comes along with the kind and the children, so "root" becomes "list". The node
    // inner points to goes away with the old children, which is why the checks below read only the
    // target.
    target.assign(*inner);
    EXPECT_EQ(target.getKind(), JsonValue::KindArray);
    EXPECT_EQ(wideText(target.getName()), L"list");
    EXPECT_EQ(jsonText(target), "\"list\": [\"x\",null,{\"d\": 2.5}]");
}

TEST(JsonValue, TypedSetsAppendOnArraysReplaceOnTheirTypeAndIgnoreOthers) {
    // Every setter runs against every kind, with three outcomes: an array gains one unnamed
    // element, a value of the setter's own kind is replaced, and anything else stays as it was. On
    // an object, for example, setInt(-7) neither adds a child nor changes the kind.
    struct Setter {
        const char* name;
        int32_t kind;
        void (*set)(JsonValue&);
        const char* appended;
        const char* replaced;
    } setters[] = {
        {"double", 3, [](JsonValue& v) { v.setDouble(1.5); }, "[1.5]", "1.5"},
        {"int", 2, [](JsonValue& v) { v.setInt(-7); }, "[-7]", "-7"},
        {"string", 4, [](JsonValue& v) { v.setString(L"s\u00e9"); }, "[\"s\xC3\xA9\"]", "\"s\xC3\xA9\""},
        {"utf8", 4, [](JsonValue& v) { v.setStringUtf8("s\xC3\xA9"); }, "[\"s\xC3\xA9\"]", "\"s\xC3\xA9\""},
        {"guid", 4,
         [](JsonValue& v) {
             // The text is upper case in groups of 8-4-4-4-12 digits. The first two single bytes,
             // 67 and 89, form the fourth group and the other six the last, with zeros kept: 0, 1,
             // 2 print as 000102.
             v.setStringGuid(XCGuid(0x0123abcd, 0xef01, 0x2345, 0x67, 0x89, 0xab, 0xcd, 0xef, 0, 1, 2));
         },
         "[\"0123ABCD-EF01-2345-6789-ABCDEF000102\"]", "\"0123ABCD-EF01-2345-6789-ABCDEF000102\""},
        {"bool", 0, [](JsonValue& v) { v.setBool(5); }, "[true]", "true"},
        {"null", 1, [](JsonValue& v) { v.addNull(); }, "[null]", "null"},
    };
    const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6};
    for (const auto& s : setters) {
        for (int32_t kind : kinds) {
            SCOPED_TRACE(std::string(s.name) + " on kind " + std::to_string(kind));
            JsonValue v(kind);
            const std::string before = jsonText(v);
            s.set(v);
            if (kind == JsonValue::KindArray) {
                EXPECT_EQ(jsonText(v), s.appended);
                // Must stop the test on failure, since the next line dereferences the first child.
                ASSERT_EQ(v.childCount(), 1);
                EXPECT_TRUE((*v.childrenBegin())->getName().isEmpty());
            } else if (kind == s.kind && kind != JsonValue::KindNull) {
                EXPECT_EQ(jsonText(v), s.replaced);
                EXPECT_EQ(v.childCount(), 0);
            } else {
                // Adding null to a null value also lands here: it gets no child and its text stays
                // "null".
                EXPECT_EQ(jsonText(v), before);
                EXPECT_EQ(v.childCount(), 0);
            }
        }
    }
    // A bool keeps the number it was given. 5 prints as true, yet getInt still returns 5, so code
    // must not compare the stored number with 1.
    JsonValue flag(JsonValue::KindBool);
    flag.setBool(5);
    EXPECT_EQ(flag.getInt(), 5);
}

TEST(JsonValue, ContainersAreAddedWhateverTheKindOfTheParent) {
    JsonValue text(JsonValue::KindString, 0, L"t");
    // Only the array and object kinds are accepted. Any other gives nullptr and leaves the parent
    // without a new child, so callers must check the result before using it.
    EXPECT_EQ(text.addContainer(JsonValue::KindString), nullptr);
    EXPECT_EQ(text.addContainer(JsonValue::KindNull, L"n"), nullptr);
    EXPECT_EQ(text.childCount(), 0);

    // A string value can hold children, but printing shows only its text. The new object is
    // therefore visible in childCount and not in the JSON.
    JsonValue* object = text.addContainer(JsonValue::KindObject, L"hidden");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getKind(), JsonValue::KindObject);
    EXPECT_EQ(text.childCount(), 1);
    EXPECT_EQ(jsonText(text), "\"t\"");

    JsonValue root(JsonValue::KindObject);
    JsonValue* list = root.addContainer(JsonValue::KindArray, L"l");
    JsonValue* named = root.addObjectUtf8("\xC3\xA9t\xC3\xA9");
    list->addContainer(JsonValue::KindObject);
    EXPECT_EQ(wideText(named->getName()), L"\u00e9t\u00e9");
    EXPECT_EQ(jsonText(root), "{\"l\": [{}],\"\xC3\xA9t\xC3\xA9\": {}}");
}

TEST(JsonValue, MemberSettersReplaceOnlyTheirTypeAndAppendWhenMissing) {
    // The calls below build on one another, so their order matters. Member "i", for instance,
    // starts at 1, ignores the double, string and guid sets, and ends at 2 through the one int
    // set.
    JsonValue o(JsonValue::KindObject);
    o.appendChild(jsonDouble(L"d", 1.5));
    o.appendChild(jsonInt(L"i", 1));
    o.appendChild(jsonString(L"s", L"x"));
    o.appendChild(jsonBool(L"b", 0));
    o.appendChild(jsonNull(L"n"));

    o.setMemberInt(L"d", 7);      // a double stays a double
    o.setMemberDouble(L"i", 7.5); // an int stays an int
    o.setMemberString(L"i", L"y");
    o.setMemberBool(L"s", 1);
    o.setMemberInt(L"i", 2);
    o.setMemberDouble(L"d", 2.5);
    o.setMemberString(L"s", L"z");
    o.setMemberBool(L"b", 3);
    o.setMemberNull(L"n");     // already null: nothing
    o.setMemberNull(L"s");     // another kind: a second member
    o.setMemberInt(L"new", 4); // missing: appended
    o.setMemberDouble(L"nd", 0.5);
    o.setMemberString(L"ns", L"v");
    o.setMemberBool(L"nb", 0);
    o.setMemberNull(L"nn");
    const XCGuid guid(0xa, 0xb, 0xc, 1, 2, 3, 4, 5, 6, 7, 8);
    // The three guid sets cover the three outcomes: "ns" is a string and is replaced, "i" is an
    // int and is left alone, "ng" is missing and is appended as a string.
    o.setMemberGuid(L"ns", guid);
    o.setMemberGuid(L"i", guid);
    o.setMemberGuid(L"ng", guid);
    EXPECT_EQ(jsonText(o),
              "{\"d\": 2.5,\"i\": 2,\"s\": \"z\",\"b\": true,\"n\": null,\"s\": null,\"new\": 4,"
              "\"nd\": 0.5,\"ns\": \"0000000A-000B-000C-0102-030405060708\",\"nb\": false,\"nn\": null,"
              "\"ng\": \"0000000A-000B-000C-0102-030405060708\"}");
    EXPECT_EQ(o.getMemberInt(L"b"), 3);

    // A name with a slash is looked up as a path, and appended as one name.
    JsonValue p(JsonValue::KindObject);
    p.addContainer(JsonValue::KindObject, L"a")->setMemberInt(L"b", 1);
    p.setMemberInt(L"a/b", 5);
    // No "c" exists under "a", so the new member lands on p itself, not inside "a".
    p.setMemberInt(L"a/c", 6);
    EXPECT_EQ(jsonText(p), "{\"a\": {\"b\": 5},\"a/c\": 6}");

    // Every kind but object. Arrays are included: unlike the unnamed setters, which append to an
    // array, the member setters do nothing there.
    const int32_t others[] = {0, 1, 2, 3, 4, 5};
    for (int32_t kind : others) {
        JsonValue v(kind);
        v.setMemberInt(L"x", 1);
        v.setMemberDouble(L"x", 1);
        v.setMemberString(L"x", L"1");
        v.setMemberBool(L"x", 1);
        v.setMemberNull(L"x");
        EXPECT_EQ(v.childCount(), 0) << kind;
    }
}

TEST(JsonValue, PathLookupFollowsPlainAndQualifiedSteps) {
    JsonValue root(JsonValue::KindObject);
    root.appendChild(jsonInt(L"a", 1));
    root.appendChild(jsonInt(L"a", 2));
    JsonValue* items = root.addContainer(JsonValue::KindArray, L"items");
    // Items 1 and 2 share the id "2", so a lookup by id shows that the first match wins, while "n"
    // tells the two apart.
    const wchar_t* ids[] = {L"1", L"2", L"2"};
    for (int i = 0; i < 3; ++i) {
        JsonValue* item = items->addContainer(JsonValue::KindObject);
        item->setMemberString(L"id", ids[i]);
        item->setMemberInt(L"n", i);
        item->setMemberBool(L"on", i == 1);
        item->setMemberDouble(L"x", 0.5 * i);
        item->setMemberString(L"e", i == 2 ? L"" : L"full");
        item->setMemberNull(L"z");
        item->addContainer(JsonValue::KindObject, L"sub")->setMemberInt(L"k", 10 + i);
    }
    JsonValue* first = *root.childrenBegin();
    JsonValue* item0 = *items->childrenBegin();
    JsonValue* item1 = *(items->childrenBegin() + 1);
    JsonValue* item2 = *(items->childrenBegin() + 2);

    // Empty steps are skipped, so "///" is the root itself. A step ?name=value? picks the first
    // child whose member matches. Doubles match by value: both 1 and 1.0 find item2, where x is
    // 0.5 * 2. Leaving out "=value" asks for an empty string, which a null or object member does
    // not satisfy. A step without its closing question mark, or with text after it, finds nothing,
    // and names are case-sensitive.
    struct Case {
        const wchar_t* path;
        const JsonValue* want;
    } cases[] = {
        {L"", &root},
        {L"/", &root},
        {L"///", &root},
        {L"a", first},
        {L"/a/", first},
        {L"items", items},
        {L"items/?id=2?", item1},
        {L"items/?n=2?", item2},
        {L"items/?on=true?", item1},
        {L"items/?on=false?", item0},
        {L"items/?x=1?", item2},
        {L"items/?x=1.0?", item2},
        {L"items/?e?", item2},
        {L"items/?e=?", item2},
        {L"items/?id=2?/sub/k", *item1->findByPath(L"sub")->childrenBegin()},
        {L"items//?id=1?//sub", item0->findByPath(L"sub")},
        {L"items/?id=3?", nullptr},
        {L"items/?z=?", nullptr},
        {L"items/?sub=?", nullptr},
        {L"items/?id=2", nullptr},
        {L"items/?id", nullptr},
        {L"items/?id=2?x", nullptr},
        {L"b", nullptr},
        {L"a/b", nullptr},
        {L"A", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root.findByPath(c.path), c.want) << std::string(c.path, c.path + wcslen(c.path));

    const JsonValue& constant = root;
    EXPECT_EQ(constant.findByPath(L"items/?id=2?"), item1);
    EXPECT_EQ(root.findByPathFormat(L"items/?id=%d?/n", 2), item1->findByPath(L"n"));
    // The formatted path is 2000 letters long and names no member, so the lookup has to cope with
    // the length and still report nothing.
    std::wstring longPath(2000, L'a');
    EXPECT_EQ(root.findByPathFormat(L"%ls", longPath.c_str()), nullptr);

    expectUnexpectedSituation([] { JsonValue(6).findByPath(nullptr); });
    // The const local selects the const overload; the temporary in the call above selects the
    // other one.
    expectUnexpectedSituation([] {
        const JsonValue v(6);
        v.findByPath(nullptr);
    });
}

TEST(JsonValue, MemberGettersGiveSentinelsOnlyForMissingMembers) {
    JsonValue o(JsonValue::KindObject);
    o.appendChild(jsonInt(L"i", 3));
    o.appendChild(jsonBool(L"b", 1));
    o.appendChild(jsonDouble(L"d", 2.5));
    o.appendChild(jsonString(L"s", L"text"));
    o.appendChild(jsonNull(L"n"));

    // A member that exists but has another kind reads as 0, 0.0 or empty text; only a missing one
    // gives INT_MIN, DBL_MIN or the default. DBL_MIN is the smallest positive normal double, not a
    // negative number, so test for it by equality.
    struct Case {
        const wchar_t* path;
        int32_t wantInt;
        double wantDouble;
        const wchar_t* wantText;
    } cases[] = {
        {L"i", 3, 0.0, L""},     {L"b", 1, 0.0, L""}, {L"d", 0, 2.5, L""},
        {L"s", 0, 0.0, L"text"}, {L"n", 0, 0.0, L""}, {L"missing", INT_MIN, DBL_MIN, L"default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(o.getMemberInt(c.path), c.wantInt);
        EXPECT_EQ(o.getMemberDouble(c.path), c.wantDouble);
        // Starts non-empty so that a getter which leaves the text untouched is caught, even where
        // the expected result is empty.
        XCWString text(L"previous");
        o.getMemberText(text, c.path, L"default");
        EXPECT_EQ(wideText(text), c.wantText);
    }
    XCWString text(L"previous");
    o.getMemberText(text, L"missing", nullptr);
    EXPECT_EQ(wideText(text), L"");
}

TEST(JsonValue, ChildrenAreOwnedRemovedAndSharedAsTold) {
    std::unique_ptr<JsonValue> root(sampleTree());
    JsonValue* list = root->findByPath(L"list");
    JsonValue* grandchild = *list->childrenBegin();
    // Only direct children can be removed. The grandchild belongs to the list, so asking the root
    // changes nothing.
    root->removeChild(grandchild);
    EXPECT_EQ(list->childCount(), 3);

    // This value lives on the stack and was never added, so removeChild must neither delete it nor
    // fail.
    JsonValue stranger(JsonValue::KindNull);
    root->removeChild(&stranger);
    root->removeChild(nullptr);
    EXPECT_EQ(root->childCount(), 2);

    // Copies the list of pointers, not the nodes: the first entry is the very node the tree holds.
    // It is compared before that node is removed below.
    JsonValue::ChildList shared = list->copyChildren();
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_EQ(shared[0], grandchild);
    list->removeChild(grandchild);
    EXPECT_EQ(list->childCount(), 2);
    EXPECT_EQ(jsonText(*list), "\"list\": [null,{\"d\": 2.5}]");

    root->clearChildren();
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(jsonText(*root), "{}");

    expectUnexpectedSituation([] { JsonValue(6).appendChild(nullptr); });
    expectUnexpectedSituation([] {
        JsonValue v(6);
        v.appendChild(&v);
    });
    expectUnexpectedSituation([] { JsonValue(6).setName(nullptr); });
    expectUnexpectedSituation([] { JsonValue(6).setNameUtf8(nullptr); });
    // The null here is the name, and the factory is expected to throw before anything reaches
    // delete. If it did return, delete would free the value.
    expectUnexpectedSituation([] { delete jsonInt(nullptr, 1); });
}

// With two arguments the name comes first. With one, the string given to jsonString is the value,
// so null there gives an empty text, whereas a null name is refused.
TEST(JsonValue, FactoriesMakeUnattachedValuesOfTheirKind) {
    struct Case {
        JsonValue* value;
        const char* text;
    } cases[] = {
        {jsonObject(), "{}"},
        {jsonObject(L"o"), "\"o\": {}"},
        {jsonArray(), "[]"},
        {jsonArray(L"a"), "\"a\": []"},
        {jsonDouble(0.5), "0.5"},
        {jsonDouble(L"d", -2), "\"d\": -2"},
        {jsonInt(-3), "-3"},
        {jsonInt(L"i", 4), "\"i\": 4"},
        {jsonString(L"s"), "\"s\""},
        {jsonString(L"k", L"v"), "\"k\": \"v\""},
        {jsonString(nullptr), "\"\""},
        {jsonBool(2), "true"},
        {jsonBool(L"b", 0), "\"b\": false"},
        {jsonFalse(), "false"},
        {jsonFalse(L"f"), "\"f\": false"},
        {jsonTrue(), "true"},
        {jsonTrue(L"t"), "\"t\": true"},
        {jsonNull(), "null"},
        {jsonNull(L"n"), "\"n\": null"},
    };
    // The table creates all values up front and each turn takes ownership of one. The checks in
    // the loop must be non-fatal, or the values of the later rows would leak.
    for (const auto& c : cases) {
        std::unique_ptr<JsonValue> owned(c.value);
        EXPECT_EQ(jsonText(*owned), c.text);
        EXPECT_EQ(owned->childCount(), 0);
    }
}

TEST(JsonValue, KindChangesKeepTheOtherFields) {
    JsonValue v(JsonValue::KindInt, 42);
    // Changing the kind converts nothing. The double field was never set, so the value prints 0,
    // while 42 stays in the int field and returns once the kind is int again.
    v.setKind(JsonValue::KindDouble);
    EXPECT_EQ(v.getInt(), 42);
    EXPECT_EQ(jsonText(v), "0");
    v.setKind(JsonValue::KindInt);
    EXPECT_EQ(jsonText(v), "42");
    v.setKind(17);
    EXPECT_EQ(v.getKind(), JsonValue::KindObject);
    EXPECT_EQ(jsonText(v), "{}");
}

} // namespace
