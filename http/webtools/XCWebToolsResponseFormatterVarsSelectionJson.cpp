/*
 * Lets the driver's callback build the selection dialog as XML, then converts that tree to JSON
 * and sends it. convertElement walks the XML recursively and hands tabs, boxes and checks to their
 * own methods, which add to the JSON tree in m_document. m_stack holds the JSON containers that
 * are open at the moment. Entries marked temporary stand for lists the dialog did not open itself;
 * they stay open for the elements that follow until dropTemporaries removes them. convertDocument
 * must set up the document and the stack before anything is converted.
 */
#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionJson.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "views/framework/DriverTable.h"

namespace {

// Null for a null or empty value, so callers can chain it onto a lookup; a caller that goes on to
// use the result must know that the list has an entry.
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

// Finds or creates: a second box on the same sheet joins the "box" array the first one made,
// instead of adding another member of that name. The object must not be null.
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

// An element without "enabled" counts as enabled; a value other than exactly "T" disables it.
bool selectionEnabled(const XmlNode* node) {
    XCWString value;
    node->getChildText(value, L"enabled", L"T");
    return value.equals(L"T");
}

// An element of the dialog as text, for convertText.
void selectionElementText(const XmlNode* element, JsonValue& target) {
    XCString text;
    element->writeTo(text);
    XCWebToolsResponseFormatterVarsSelectionJson::convertText(text, target);
}

bool selectionIsList(JsonValue* value, const wchar_t* name) {
    return value != nullptr && value->getKind() == JsonValue::KindArray && value->getName().equals(name);
}

} // namespace

XCWebToolsResponseFormatterVarsSelectionJson::XCWebToolsResponseFormatterVarsSelectionJson(
    XCProcessHttpRequest& request)
    : XCWebToolsResponseFormatterVarsSelectionAbstract(request) {}

XCWebToolsResponseFormatterVarsSelectionJson::~XCWebToolsResponseFormatterVarsSelectionJson() = default;

void XCWebToolsResponseFormatterVarsSelectionJson::writeSelection(XCDriver* driver,
                                                                  const SelectionTypeSet& selection,
                                                                  const XCDriverLayoutMetrics& metrics,
                                                                  const XCWString& id) {
    XmlDocument document;
    const int built = callVarsSelectionCallback(driver, document, selection, &metrics, id.data());
    // A failed callback gives 500, which is kept apart from a callback that ran but made no
    // dialog: that case goes to writeNoSelection, which picks the status from the state of the
    // device.
    if (built == kViewCallbackFailed) {
        request().getResponse()->writeHeader(500, 0);
        return;
    }
    if (!built || document.getRoot() == nullptr) {
        writeNoSelection(driver, id);
        return;
    }
    m_id = id;
    XCString json;
    const bool converted = convertDocument(document.getRoot(), json);
    const int flags = XCHttpResponse::FlagNoCache |
                      (request().getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                      : XCHttpResponse::FlagChunked);
    request().getResponse()->writeHeader(200, flags);
    if (converted)
        request().getResponse()->writeString(json);
}

int XCWebToolsResponseFormatterVarsSelectionJson::end() {
    return request().getResponse()->finish();
}

bool XCWebToolsResponseFormatterVarsSelectionJson::convertDocument(XmlNode* root, XCString& out) {
    out = "";
    if (root == nullptr || !root->getName().equals(L"varsSelection"))
        return false;
    // Numbering has to come before the conversion, because convertMultiCheck passes its text node
    // to xmlNodeToJson just as it stands in the tree.
    root->numberChildren();
    m_document.reset(new JsonDocument());
    m_document->reset(JsonValue::KindObject);
    m_stack.clear();
    convertElement(root, SelectionPosition{root->getName(), 0, 0});
    m_document->getRoot()->writeTo(out);
    return true;
}

void XCWebToolsResponseFormatterVarsSelectionJson::convertElement(const XmlNode* element,
                                                                  const SelectionPosition& position) {
    const XCWString& name = element->getName();
    if (name.equals(L"varsSelection")) {
        JsonValue* root = top()->addContainer(JsonValue::KindObject, L"varsSelection");
        push(root, false);
        for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
            convertElement(*it, SelectionPosition{name, 0, 0});
        pop();
    } else if (name.equals(L"horizontal") || name.equals(L"vertical")) {
        // The k-th child of a layout moves its column (row) counter by k.
        int k = 1;
        for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it, ++k) {
            SelectionPosition next = position;
            (name.equals(L"horizontal") ? next.column : next.row) += k;
            convertElement(*it, next);
        }
    } else if (name.equals(L"tab")) {
        convertTab(element);
    } else if (name.equals(L"box")) {
        convertBox(element);
    } else if (name.equals(L"check")) {
        if (selectionEnabled(element))
            convertCheck(element, position);
    } else if (name.equals(L"multiCheck")) {
        if (selectionEnabled(element))
            convertMultiCheck(element);
    } else if (name.equals(L"buildingStatus") && top()->getKind() == JsonValue::KindObject &&
               top()->getName().equals(L"varsSelection")) {
        // A building's selection given from the central's card: the
        // status that says its building is out of reach.
        top()->setMemberString(L"buildingStatus", element->getText().data());
    }
    // Gaps, images, labels, margins and the like carry nothing.
}

void XCWebToolsResponseFormatterVarsSelectionJson::convertTab(const XmlNode* element) {
    // Lists opened implicitly by earlier boxes or checks must not become the parent of this tab,
    // so they are closed before the top of the stack is read.
    dropTemporaries();
    JsonValue* list;
    JsonValue* current = top();
    if (current->getKind() == JsonValue::KindObject && current->getName().equals(L"varsSelection"))
        list = current->addContainer(JsonValue::KindArray, L"tab");
    else
        list = selectionArrayMember(selectionLastChild(currentBox()), L"tab");
    push(list, false);
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"sheet"))
            continue;
        JsonValue* sheet = list->addContainer(JsonValue::KindObject);
        if (const XmlNode* text = selectionChild(*it, L"text"))
            selectionElementText(text, *sheet);
        // Positions start again at 0, 0 in each sheet, so the counters of layouts outside the tab
        // do not reach the checks inside it.
        for (auto child = (*it)->childrenBegin(); child != (*it)->childrenEnd(); ++child)
            convertElement(*child, SelectionPosition{(*it)->getName(), 0, 0});
        // Closes what the checks of this sheet opened implicitly. Without it the next sheet's
        // checks would land in this sheet's box, and the pop after the loop would remove the wrong
        // entry.
        dropTemporaries();
    }
    pop();
}

void XCWebToolsResponseFormatterVarsSelectionJson::convertBox(const XmlNode* element) {
    dropTemporaries();
    JsonValue* current = top();
    if (!selectionIsList(current, L"tab")) {
        // A box outside any tab list gets a tab list of one sheet.
        JsonValue* tabs = selectionArrayMember(current, L"tab");
        if (tabs->childCount() == 0)
            tabs->addContainer(JsonValue::KindObject);
        // The tab list is temporary, so it stays on the stack after this box ends. The next box
        // drops it, finds the same "tab" array again and joins its last sheet.
        push(tabs, true);
        current = tabs;
    }
    JsonValue* boxes = selectionArrayMember(selectionLastChild(current), L"box");
    push(boxes, false);
    JsonValue* box = boxes->addContainer(JsonValue::KindObject);
    if (const XmlNode* text = selectionChild(element, L"text"))
        selectionElementText(text, *box);
    XCWString hide;
    element->getChildText(hide, L"hide", L"F");
    box->setMemberBool(L"hide", hide.equals(L"T") ? 1 : 0);
    // The "text" and "hide" children pass through here as well; convertElement has no case for
    // them and ignores them.
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
        convertElement(*it, SelectionPosition{element->getName(), 0, 0});
    // Temporaries go first so that the pop removes the "box" list pushed above and not an entry
    // left on top of it.
    dropTemporaries();
    pop();
}

void XCWebToolsResponseFormatterVarsSelectionJson::convertCheck(const XmlNode* element,
                                                                const SelectionPosition& position) {
    JsonValue* box = selectionLastChild(currentBox());
    // The check is added before its description is looked up, so each early return below still
    // leaves a usable check with its id and position, just without "text".
    JsonValue* check = selectionArrayMember(box, L"check")->addContainer(JsonValue::KindObject);
    XCWString id;
    element->getChildText(id, L"id", L"");
    check->setMemberString(L"id", id.data());
    // The member "horizontal" carries the row counter and "vertical" the column counter: a check
    // at row 2, column 3 gives "horizontal" 2 and "vertical" 3.
    check->setMemberInt(L"horizontal", position.row);
    check->setMemberInt(L"vertical", position.column);
    // The variable's own description as the check's text.
    const int32_t dot = id.find(L".");
    if (dot < 0)
        return;
    // The id splits at its first dot: "dev1.temp" has the dot at index 4, giving device "dev1" and
    // variable "temp". Further dots stay in the variable part.
    XCWString device, variable;
    device.assignLeft(id, dot);
    variable.assignTail(id, dot + 1);
    const XCProcessHttpRequest::HeldDevice driver = request().findSeenDevice(device);
    if (!driver)
        return;
    XCDriver::VariableHandle handle = 0;
    if (driver->getVariableHandle(variable.data(), handle)) {
        VariableInfo info;
        if (driver->getVariableDescription(handle, info) && info.description != nullptr)
            convertText(XCString(info.description), *check);
        // Reached whether or not a description was found, so a handle that was obtained is given
        // back in both cases.
        driver->releaseVariableHandle(handle);
    }
}

void XCWebToolsResponseFormatterVarsSelectionJson::convertMultiCheck(const XmlNode* element) {
    // A box holds several multi-checks (a relay's one per channel): each
    // is its own object of the box's "multiCheck" array.
    JsonValue* box = selectionLastChild(currentBox());
    JsonValue* multi = selectionArrayMember(box, L"multiCheck")->addContainer(JsonValue::KindObject);
    if (const XmlNode* text = selectionChild(element, L"text"))
        xmlNodeToJson(text, *multi);
    // The array is made even when the element has no "check" child, so a reader finds it in each
    // multi-check. Its entries are plain strings and carry no position.
    JsonValue* checks = multi->addContainer(JsonValue::KindArray, L"check");
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"check"))
            checks->appendChild(new JsonValue(JsonValue::KindString, 0.0, (*it)->getText().data()));
}

void XCWebToolsResponseFormatterVarsSelectionJson::convertText(const XCString& description,
                                                               JsonValue& target) {
    XCString text(description);
    // The character after "<text" decides: "<textId>5</textId>" matches neither form and is
    // wrapped, while a "text" element with or without attributes is parsed as it is.
    if (text.find("<text>") != 0 && text.find("<text ") != 0) {
        text = "<text>";
        text += description.data();
        text += "</text>";
    }
    XmlDocument parsed;
    if (!parsed.parse(text.data()) || parsed.getRoot() == nullptr || !parsed.getRoot()->hasChildren())
        return;
    XmlDocument tree;
    XmlNode* root = tree.createRoot(L"text");
    int order = 0;
    for (auto it = parsed.getRoot()->childrenBegin(); it != parsed.getRoot()->childrenEnd(); ++it, ++order) {
        XmlNode* entry = root->addChild((*it)->getName().data());
        XmlNode* val = entry->addChild(L"val");
        // An element with children has them copied under "val"; a plain one gives its text.
        // "<textStr>Pump</textStr>" as the first element becomes a "textStr" entry with "val" Pump
        // and "order" 0.
        if ((*it)->hasChildren()) {
            for (auto c = (*it)->childrenBegin(); c != (*it)->childrenEnd(); ++c)
                val->addChild((*c)->getName().data())->copyFrom(**c);
        } else {
            val->setText((*it)->getText());
        }
        entry->addChild(L"order")->setTextInt(order);
    }
    xmlNodeToJson(root, target);
}

// Returns the list already on top if it is a "box" list. Otherwise it finds or builds one to suit
// the top of the stack, appends an empty box object and pushes the list as temporary. The returned
// list therefore has a last object, and the checks that follow share it.
JsonValue* XCWebToolsResponseFormatterVarsSelectionJson::currentBox() {
    JsonValue* current = top();
    if (selectionIsList(current, L"box"))
        return current;
    JsonValue* boxes;
    // Nothing has been added to this object yet, so the whole chain of tab list, sheet and box
    // list is built for a check that stands outside them all.
    if (current->childCount() == 0 && current->getKind() == JsonValue::KindObject) {
        JsonValue* tabs = current->addContainer(JsonValue::KindArray, L"tab");
        boxes = tabs->addContainer(JsonValue::KindObject)->addContainer(JsonValue::KindArray, L"box");
    } else if (selectionIsList(current, L"tab") && current->childCount() > 0) {
        boxes = selectionArrayMember(selectionLastChild(current), L"box");
    } else {
        JsonValue* last = current->getKind() == JsonValue::KindObject ? current : selectionLastChild(current);
        if (last == nullptr)
            last = current->addContainer(JsonValue::KindObject);
        boxes = selectionArrayMember(last, L"box");
    }
    boxes->addContainer(JsonValue::KindObject);
    push(boxes, true);
    return boxes;
}

// With an empty stack the document's root object is the container. The document must exist by
// then, which convertDocument sees to.
JsonValue* XCWebToolsResponseFormatterVarsSelectionJson::top() {
    return m_stack.empty() ? m_document->getRoot() : m_stack.back().container;
}

void XCWebToolsResponseFormatterVarsSelectionJson::push(JsonValue* value, bool temporary) {
    m_stack.push_back(Entry{value, temporary});
}

void XCWebToolsResponseFormatterVarsSelectionJson::pop() {
    if (!m_stack.empty())
        m_stack.pop_back();
}

// Stops at the first entry that is not temporary, so lists opened by an enclosing tab or box stay
// open.
void XCWebToolsResponseFormatterVarsSelectionJson::dropTemporaries() {
    while (!m_stack.empty() && m_stack.back().temporary)
        m_stack.pop_back();
}

int writeVarsSelectionJson(XCProcessHttpRequest& request) {
    XCWebToolsResponseFormatterVarsSelectionJson formatter(request);
    return writeVarsSelection(request, formatter);
}
