/*
 * Builds the path from TELVARO_SOURCE_DIR and returns the file's bytes whole, without parsing
 * them.
 */
#include "support/ShippedDescription.h"

#include <fstream>
#include <sstream>

std::string shippedDriverDescription(const std::string& name) {
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/share/driverJson/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
