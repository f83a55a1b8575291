#include "engine/XCSystemUser.h"

#include <cstring>

XCSystemUser::XCSystemUser() {
    m_id.generate();
}

XCSystemUser::XCSystemUser(const XCGuid& id, const XCWString& name, const XCWString& password)
    : m_id(id), m_name(name), m_password(password) {}

XCSystemUser::~XCSystemUser() = default;

void XCSystemUser::addParam(const SParam& param) {
    m_params.push_back(std::unique_ptr<SParam>(new SParam(param)));
}

void XCSystemUser::clearParams() {
    m_params.clear();
}

bool XCSystemUser::getParam(const char* type, int item, XCWString& value) const {
    if (type == nullptr)
        return false;
    for (const auto& param : m_params) {
        if (param->item == item && std::strcmp(param->type.data(), type) == 0) {
            value = param->value;
            return true;
        }
    }
    return false;
}

int XCSystemUser::getParamItemEnd(const char* type) const {
    int end = 0;
    if (type == nullptr)
        return end;
    for (const auto& param : m_params)
        if (param->item >= end && std::strcmp(param->type.data(), type) == 0)
            end = param->item + 1;
    return end;
}
