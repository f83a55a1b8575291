#pragma once

#include <memory>
#include <vector>

#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionAbstract.h"

class JsonDocument;
class JsonValue;
class XmlNode;

// The variables-selection dialog in the client's compact JSON form: the
// dialog's sheets become "tab" objects with their "text" and a "box" list,
// each box holding its "text", "hide" and a "check" list of the enabled
// check boxes ({"id", "horizontal", "vertical", "text"}: the two numbers are
// the row and column counters of the layouts around the check, the text
// the variable's description), and a multi-check its "multiCheck" object.
// Gaps, images, labels and margins are dropped.
class XCWebToolsResponseFormatterVarsSelectionJson final
    : public XCWebToolsResponseFormatterVarsSelectionAbstract {
public:
    // The position handed down the conversion: the element that set it and
    // the row and column counters of the layouts passed.
    struct SelectionPosition {
        XCWString element;
        int row;
        int column;
    };

    explicit XCWebToolsResponseFormatterVarsSelectionJson(XCProcessHttpRequest& request);
    ~XCWebToolsResponseFormatterVarsSelectionJson();

    void writeSelection(XCDriver* driver, const SelectionTypeSet& selection,
                        const XCDriverLayoutMetrics& metrics, const XCWString& id) override;
    int end() override;

    // The JSON text of a whole dialog ({"varsSelection": ...}), every
    // element below the root numbered with its "order" first; false, with
    // out empty, for a root that is not "varsSelection".
    bool convertDocument(XmlNode* root, XCString& out);
    // Converts one element of the dialog (and what it holds) at a position.
    void convertElement(const XmlNode* element, const SelectionPosition& position);
    // Adds to target the member "text" made of a text description (an XML
    // fragment of text elements such as "textId" or "textStr", inside a
    // "text" element or not): per text element its "val" and "order".
    // Nothing when the description does not parse or holds no element.
    static void convertText(const XCString& description, JsonValue& target);

private:
    struct Entry {
        JsonValue* container;
        bool temporary;
    };

    void convertTab(const XmlNode* element);
    void convertBox(const XmlNode* element);
    void convertCheck(const XmlNode* element, const SelectionPosition& position);
    void convertMultiCheck(const XmlNode* element);
    // The "box" array whose last object receives the next check.
    JsonValue* currentBox();
    JsonValue* top();
    void push(JsonValue* value, bool temporary);
    void pop();
    void dropTemporaries();

    std::unique_ptr<JsonDocument> m_document;
    XCWString m_id;
    std::vector<Entry> m_stack;
};

// The HTML5 client's answer: writeVarsSelection with the JSON formatter.
int writeVarsSelectionJson(XCProcessHttpRequest& request);
