#include "model/variables/XCVSVariableRemote.h"

XCVSVariableRemote::XCVSVariableRemote(const wchar_t* name, uint32_t code, const wchar_t* description)
    : XCVSVariable(name, code, description), m_remoteName(getName()), m_updateStamp(0) {
    const wchar_t* text = getName().data();
    for (int32_t i = 0; i < getName().length(); ++i) {
        if (text[i] == L'.') {
            m_device.assignLeft(getName(), i);
            break;
        }
    }
}

XCVSVariableRemote::~XCVSVariableRemote() = default;

int32_t XCVSVariableRemote::getKind() const {
    return 3;
}

void XCVSVariableRemote::setDevice(const wchar_t* device) {
    if (device)
        m_device.assign(device);
}

void XCVSVariableRemote::setRemoteName(const wchar_t* remoteName) {
    if (remoteName)
        m_remoteName.assign(remoteName);
}

bool XCVSVariableRemote::differsFromRemoteName() const {
    return !(getName() == m_remoteName);
}
