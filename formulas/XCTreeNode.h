#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

// A node of the dependency tree that checkFormulaSet builds: a formula's
// name, the formulas it names as children, and its parent (not owned; null
// for the root).
class XCTreeNode {
public:
    explicit XCTreeNode(const XCWString& name = XCWString(), XCTreeNode* parent = nullptr);
    virtual ~XCTreeNode();
    XCTreeNode(const XCTreeNode&) = delete;
    // Clears this node, then takes over the other's name, parent and
    // children; the other is left empty.
    XCTreeNode& operator=(XCTreeNode&& other);

    // Empties the name and deletes the children.
    void clear();
    // A new child with the name; the node owns it.
    XCTreeNode* addChild(const XCWString& name);
    // This node or one of its ancestors carries the name.
    bool hasInPath(const XCWString& name) const;

    const XCWString& getName() const { return m_name; }
    XCTreeNode* getParent() const { return m_parent; }
    size_t childCount() const { return m_children.size(); }

private:
    XCWString m_name;
    std::vector<std::unique_ptr<XCTreeNode>> m_children;
    XCTreeNode* m_parent;
};
