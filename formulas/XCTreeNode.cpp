/*
 * Builds and searches a tree whose nodes own their children and point back to their parent.
 */
#include "formulas/XCTreeNode.h"

XCTreeNode::XCTreeNode(const XCWString& name, XCTreeNode* parent) : m_name(name), m_parent(parent) {}

XCTreeNode::~XCTreeNode() = default;

XCTreeNode& XCTreeNode::operator=(XCTreeNode&& other) {
    if (this == &other)
        return *this;
    clear();
    m_name = other.m_name;
    m_parent = other.m_parent;
    m_children = std::move(other.m_children);
    // The moved children still name the other node as their parent; without this step hasInPath
    // would climb through that emptied node instead of this one.
    for (auto& child : m_children)
        child->m_parent = this;
    other.clear();
    return *this;
}

void XCTreeNode::clear() {
    m_name = XCWString();
    m_children.clear();
}

XCTreeNode* XCTreeNode::addChild(const XCWString& name) {
    m_children.emplace_back(new XCTreeNode(name, this));
    return m_children.back().get();
}

bool XCTreeNode::hasInPath(const XCWString& name) const {
    for (const XCTreeNode* node = this; node; node = node->m_parent)
        if (node->m_name == name)
            return true;
    return false;
}
