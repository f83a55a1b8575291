#include "model/variables/XCVariable.h"

XCVariable::XCVariable() : m_remote(false), m_goBack(false) {}

XCVariable::XCVariable(const XCVariable& other)
    : m_reference(other.m_reference), m_remote(other.m_remote), m_goBack(other.m_goBack) {}

XCVariable::~XCVariable() {}
