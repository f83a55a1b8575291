#pragma once

#include <cstdint>

// Where a published variable goes in the periodic data file: the code bits
// of its data-file value type (store type) and its identifier within the
// records (store code). A variable takes part in the data file only when it
// has a store information with a store code of 0 or more.
class XCVSStoreInfo {
public:
    XCVSStoreInfo() = default;
    virtual ~XCVSStoreInfo();

    // Stores both. True.
    virtual bool set(int32_t storeType, int32_t storeCode);

    int32_t getStoreType() const { return m_storeType; }
    int32_t getStoreCode() const { return m_storeCode; }

private:
    int32_t m_storeType = 0;
    int32_t m_storeCode = -1;
};
