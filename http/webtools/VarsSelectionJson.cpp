/*
 * Walks the dialog's XML tree once and builds the client's JSON tree beside it. The converter
 * recurses over the elements, hands the layout counters down by value and keeps a stack of the
 * open JSON containers, whose top decides where the next tab, box or check goes. Containers that
 * the JSON needs but the XML does not have are opened on the way and marked temporary; loose
 * checks share them until a box, a tab or the end of a sheet closes them.
 */
#include "http/webtools/VarsSelectionJson.h"

#include <vector>

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// The row and column counters handed down the layouts.
struct SelectionPosition {
    int row;
    int column;
};

JsonValue* selectionLastChild(JsonValue* value) {
    if (value == nullptr || value->childCount() == 0)
        return nullptr;
    return *(value->childrenEnd() - 1);
}

JsonValue* selectionMember(JsonValue* object, const wchar_t* name) {
    for (auto it = object->childrenBegin(); it != object->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            return *it;
    return nullptr;
}

// Looks the list up before adding it, so that a further box joins the existing list instead of
// making a second member of the same name. The object must not be null.
JsonValue* selectionArrayMember(JsonValue* object, const wchar_t* name) {
    JsonValue* found = selectionMember(object, name);
    return found != nullptr ? found : object->addContainer(JsonValue::KindArray, name);
}

const XmlNode* selectionChild(const XmlNode* node, const wchar_t* name) {
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            return *it;
    return nullptr;
}

// A text element ("textId", "textStr", ...) as the client reads it: per
// child an element of the same name with its value and its position.
void selectionText(const XmlNode* text, JsonValue& target) {
    XmlDocument tree;
    XmlNode* root = tree.createRoot(L"text");
    int order = 0;
    // The reshaped text is built as a small XML tree that xmlToJson then converts: a first child
    // "textId" with the text 12 becomes a "textId" with "val" 12 and "order" 0, and the next child
    // gets "order" 1.
    for (auto it = text->childrenBegin(); it != text->childrenEnd(); ++it, ++order) {
        XmlNode* entry = root->addChild((*it)->getName().data());
        XmlNode* val = entry->addChild(L"val");
        if ((*it)->hasChildren()) {
            for (auto c = (*it)->childrenBegin(); c != (*it)->childrenEnd(); ++c)
                val->addChild((*c)->getName().data())->copyFrom(**c);
        } else {
            val->setText((*it)->getText());
        }
        entry->addChild(L"order")->setTextInt(order);
    }
    if (!root->hasChildren())
        root->setText(text->getText());
    xmlToJson(root, target);
}

class VarsSelectionConverter {
public:
    explicit VarsSelectionConverter(JsonValue& out) : m_out(out) {}

    void convert(const XmlNode* node, SelectionPosition pos) {
        const XCWString& name = node->getName();
        if (name.equals(L"varsSelection")) {
            JsonValue* root = m_out.addContainer(JsonValue::KindObject, L"varsSelection");
            push(root, false);
            convertChildren(node, SelectionPosition{0, 0});
            pop();
        } else if (name.equals(L"horizontal") || name.equals(L"vertical")) {
            int k = 1;
            for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it, ++k) {
                // Each child takes a number, even a gap that writes nothing, and nested layouts
                // add up: the first child of a horizontal that is itself the second child of a
                // horizontal gets column 2 + 1 = 3.
                SelectionPosition next = pos;
                (name.equals(L"horizontal") ? next.column : next.row) += k;
                convert(*it, next);
            }
        } else if (name.equals(L"tab")) {
            convertTab(node);
        } else if (name.equals(L"box")) {
            convertBox(node);
        } else if (name.equals(L"check")) {
            // Tested before currentBox(), which may create a box, so that a disabled check does
            // not leave an empty box behind.
            if (!enabled(node))
                return;
            JsonValue* box = selectionLastChild(currentBox());
            JsonValue* check = selectionArrayMember(box, L"check")->addContainer(JsonValue::KindObject);
            XCWString id;
            node->getChildText(id, L"id", L"");
            check->setMemberString(L"id", id.data());
            // "horizontal" takes the row counter and "vertical" the column counter: in a box, the
            // second check of a horizontal that comes first in a vertical gets "horizontal" 1 and
            // "vertical" 2.
            check->setMemberInt(L"horizontal", pos.row);
            check->setMemberInt(L"vertical", pos.column);
        } else if (name.equals(L"multiCheck")) {
            if (!enabled(node))
                return;
            JsonValue* box = selectionLastChild(currentBox());
            JsonValue* multi = selectionMember(box, L"multiCheck");
            if (multi == nullptr)
                multi = box->addContainer(JsonValue::KindObject, L"multiCheck");
            const XmlNode* text = selectionChild(node, L"text");
            if (text != nullptr)
                xmlToJson(text, *multi);
            JsonValue* checks = multi->addContainer(JsonValue::KindArray, L"check");
            for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
                if ((*it)->getName().equals(L"check"))
                    checks->appendChild(new JsonValue(JsonValue::KindString, 0.0, (*it)->getText().data()));
        }
        // Gaps, images, labels, margins and the like carry nothing.
    }

private:
    struct Entry {
        JsonValue* container;
        // Set for containers opened without an element of their own; dropTemporaries() closes
        // these and stops at the first entry that is not marked.
        bool temporary;
    };

    // An element without an "enabled" child counts as enabled; a value other than exactly "T"
    // disables it.
    static bool enabled(const XmlNode* node) {
        XCWString value;
        node->getChildText(value, L"enabled", L"T");
        return value.equals(L"T");
    }

    void convertChildren(const XmlNode* node, SelectionPosition pos) {
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            convert(*it, pos);
    }

    void convertTab(const XmlNode* node) {
        dropTemporaries();
        JsonValue* list;
        // Directly under the dialog the list belongs to the root object. Elsewhere the tab is
        // nested and its list goes into the last box, which currentBox() opens if there is none.
        JsonValue* top = this->top();
        if (top != nullptr && top->getName().equals(L"varsSelection") &&
            top->getKind() == JsonValue::KindObject)
            list = top->addContainer(JsonValue::KindArray, L"tab");
        else
            list = selectionArrayMember(selectionLastChild(currentBox()), L"tab");
        push(list, false);
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"sheet"))
                continue;
            JsonValue* sheet = list->addContainer(JsonValue::KindObject);
            const XmlNode* text = selectionChild(*it, L"text");
            if (text != nullptr)
                selectionText(text, *sheet);
            convertChildren(*it, SelectionPosition{0, 0});
            // Otherwise loose checks of the next sheet would land in the box opened for this one.
            dropTemporaries();
        }
        pop();
    }

    void convertBox(const XmlNode* node) {
        dropTemporaries();
        JsonValue* top = this->top();
        // A box outside a tab needs a sheet object to hold it. Two boxes directly under the dialog
        // share one, because the second finds the "tab" member and its child again:
        // {"tab":[{"box":[{...},{...}]}]}.
        if (!(top->getName().equals(L"tab") && top->getKind() == JsonValue::KindArray)) {
            JsonValue* tabs = selectionArrayMember(top, L"tab");
            if (tabs->childCount() == 0)
                tabs->addContainer(JsonValue::KindObject);
            push(tabs, true);
            top = tabs;
        }
        JsonValue* boxes = selectionArrayMember(selectionLastChild(top), L"box");
        push(boxes, false);
        JsonValue* box = boxes->addContainer(JsonValue::KindObject);
        const XmlNode* text = selectionChild(node, L"text");
        if (text != nullptr)
            selectionText(text, *box);
        XCWString hide;
        node->getChildText(hide, L"hide", L"F");
        box->setMemberBool(L"hide", hide.equals(L"T") ? 1 : 0);
        // The counters restart at 0 for each box, so layouts around the box do not show in the
        // positions of its checks.
        convertChildren(node, SelectionPosition{0, 0});
        dropTemporaries();
        pop();
    }

    // The "box" array the next check goes into.
    JsonValue* currentBox() {
        JsonValue* top = this->top();
        if (top->getName().equals(L"box") && top->getKind() == JsonValue::KindArray)
            return top;
        JsonValue* boxes;
        if (top->childCount() == 0 && top->getKind() == JsonValue::KindObject) {
            JsonValue* tabs = top->addContainer(JsonValue::KindArray, L"tab");
            boxes = tabs->addContainer(JsonValue::KindObject)->addContainer(JsonValue::KindArray, L"box");
        } else if (top->getName().equals(L"tab") && top->getKind() == JsonValue::KindArray &&
                   top->childCount() > 0) {
            boxes = selectionArrayMember(selectionLastChild(top), L"box");
        } else {
            JsonValue* last = top->getKind() == JsonValue::KindObject ? top : selectionLastChild(top);
            if (last == nullptr)
                last = top->addContainer(JsonValue::KindObject);
            boxes = last->addContainer(JsonValue::KindArray, L"box");
        }
        // Callers write into the last child of the returned list, so it must not be empty. This
        // implied box gets neither "text" nor "hide".
        boxes->addContainer(JsonValue::KindObject);
        push(boxes, true);
        return boxes;
    }

    JsonValue* top() { return m_stack.empty() ? &m_out : m_stack.back().container; }
    void push(JsonValue* value, bool temporary) { m_stack.push_back(Entry{value, temporary}); }
    void pop() {
        if (!m_stack.empty())
            m_stack.pop_back();
    }
    void dropTemporaries() {
        while (!m_stack.empty() && m_stack.back().temporary)
            m_stack.pop_back();
    }

    JsonValue& m_out;
    // The innermost container is last. The entries point to values of the JSON tree and do not own
    // them.
    std::vector<Entry> m_stack;
};

} // namespace

bool convertVarsSelectionToJson(const XmlNode* root, JsonValue& out) {
    // Checked before the converter runs, because convert() would also take a box or a tab as its
    // start and write it into out.
    if (root == nullptr || !root->getName().equals(L"varsSelection"))
        return false;
    VarsSelectionConverter converter(out);
    converter.convert(root, SelectionPosition{0, 0});
    return true;
}

bool writeVarsSelectionJsonText(const XmlNode* root, XCString& out) {
    // Cleared first, so that out is empty when the result is false.
    out = "";
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    if (!convertVarsSelectionToJson(root, *json.getRoot()))
        return false;
    json.getRoot()->writeTo(out);
    return true;
}
