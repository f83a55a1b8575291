#pragma once

#include "foundation/text/XCStringT.h"

class XCEventDriver;
class XmlNode;

// What an event does when its state changes. The event keeps its actions
// per trigger in two sets: "actions" run on the server (execute), and
// "clientActions" are only described to the clients (writeXml).
class XCEventAction {
public:
    // Trigger codes given to execute.
    enum Trigger : int { OnActivate = 0, WhileActive = 1, OnDeactivate = 2, OnAcknowledge = 3 };

    // The id starts as a new random GUID in its upper-case text form.
    explicit XCEventAction(XCEventDriver* owner);
    virtual ~XCEventAction() = default;
    XCEventAction(const XCEventAction&) = delete;
    XCEventAction& operator=(const XCEventAction&) = delete;

    // Runs the action on the server; 1 when done.
    virtual int execute(int trigger) = 0;
    // Reads the child "id"; a non-empty one replaces the generated id.
    // Always true here; the types also check their element's name and keys.
    virtual bool loadConfig(const XmlNode* node);
    // Appends "<id>" id "</id>"; true. Types described to clients first
    // empty out and append their own part after it; the others leave out
    // untouched and return false.
    virtual bool writeXml(XCString& out);

    // The owning event; throws Domain::CoreExceptionNS::CoreException (code
    // 0) without one.
    XCEventDriver& eventDriver() const;
    const XCString& getId() const { return m_id; }

protected:
    // The element's name is exactly the text.
    static bool isElement(const XmlNode* node, const wchar_t* name);
    // Appends the UTF-8 form of the wide text, XML-escaped.
    static void appendUtf8(XCString& out, const XCWString& text);

private:
    XCString m_id;
    XCEventDriver* m_owner;
};
