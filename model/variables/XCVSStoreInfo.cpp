/*
 * Keeps the pair without checking it, so even a negative code is stored.
 */
#include "model/variables/XCVSStoreInfo.h"

XCVSStoreInfo::~XCVSStoreInfo() = default;

bool XCVSStoreInfo::set(int32_t storeType, int32_t storeCode) {
    m_storeType = storeType;
    m_storeCode = storeCode;
    return true;
}
