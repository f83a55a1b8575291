#pragma once

#include <string>

// The product's fixed constants from "/etc/system.const".
class SystemConstRecord {
public:
    std::string product;  // S_PRODUCT, 80
    std::string version;  // S_VERSION, 100
    std::string wwwRealm; // S_WWW_REALM, 40
    std::string makerWeb; // S_MAKER_WEB, 80

    void clear();
};
