#include "engine/SecurityFiles.h"

#include <regex>

#include "support/ScratchFolder.h"

void writeSecurityFiles(const ScratchFolder& root, const std::string& authentication) {
    const std::string cfg = "mnt/f1/Cfg/";
    root.write(
        cfg + "users.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><name>ana</name><password>pw</password></user>"
        "<user><id>33333333-3333-3333-3333-333333333333</id><name>bob</name><password>pw2</password></user>"
        "<user><id>44444444-4444-4444-4444-444444444444</id><name>eve</name><password>pw3</password></user>"
        "</users></root>");
    root.write(cfg + "security.xcfg",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
               "<profiles><profile><name>Operators</name><resources>"
               "<resource><id>DEV-1</id><type>Device</type></resource></resources></profile></profiles>"
               "<users>"
               "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators</name>"
               "</profile></profiles></user>"
               "<user><id>33333333-3333-3333-3333-333333333333</id></user>"
               "</users></security></root>");
    root.write(cfg + "default.xcfg",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><information><program>Telvaro</program>"
               "<version>4.29.0</version></information><commSystem/><deviceGroups/><viewSetups/><unitSetups/>"
               "<preferences><authentication>" +
                   authentication + "</authentication></preferences></main>");
}

std::string challengeParameter(const std::string& answer, const std::string& name) {
    std::smatch m;
    if (std::regex_search(answer, m, std::regex(name + "=\"([^\"]*)\"")))
        return m[1];
    return std::string();
}

void writeOperatorDevices(const ScratchFolder& root, const std::vector<std::string>& devices,
                          const std::vector<std::string>& calculatedGroups) {
    std::string resources;
    for (const std::string& device : devices)
        resources += "<resource><id>" + device + "</id><type>Device</type></resource>";
    for (const std::string& group : calculatedGroups)
        resources += "<resource><id>" + group + "</id><type>CalculatedVariables</type></resource>";
    root.write("mnt/f1/Cfg/security.xcfg",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
               "<profiles><profile><name>Operators</name><resources>" +
                   resources +
                   "</resources></profile></profiles>"
                   "<users><user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile>"
                   "<name>Operators</name></profile></profiles></user></users></security></root>");
}
