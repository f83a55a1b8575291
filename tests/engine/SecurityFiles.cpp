/*
 * Writes the configuration of the access-control tests into a scratch folder and plays the
 * client's side of a Digest login against it. The users' names and passwords go into one file and
 * their profiles into another, joined only by the user id, so both must use the same ids. A test
 * writes the full set first and may then replace just the profiles and their resources. To log in,
 * it takes the nonce and opaque value out of the server's challenge and passes them on to be
 * hashed into an Authorization line.
 */
#include "engine/SecurityFiles.h"

#include <cstdio>
#include <regex>

#include "http/wire/XCMd5.h"

#include "support/ScratchFolder.h"

namespace {

// The id of the i-th of the more operators, and their users of the
// security file with the profile "Operators".
std::string moreOperatorId(size_t i) {
    char id[40];
    // The index fills the last group with leading zeros, so 7 ends in "-000000000007" and the id
    // keeps the 36 characters of a GUID; the buffer has room for them and the terminator.
    std::snprintf(id, sizeof id, "55555555-5555-5555-5555-%012zu", i);
    return id;
}

// These entries carry no name or password, only the id and the profile. A count of 0 gives an
// empty text, which leaves the list of users as it is.
std::string moreOperatorUsers(size_t count) {
    std::string operators;
    for (size_t i = 0; i < count; ++i)
        operators += "<user><id>" + moreOperatorId(i) +
                     "</id><profiles><profile><name>Operators</name></profile></profiles></user>";
    return operators;
}

} // namespace

void writeSecurityFiles(const ScratchFolder& root, const std::string& authentication,
                        const std::vector<std::pair<std::string, std::string>>& moreOperators) {
    const std::string cfg = "mnt/f1/Cfg/";
    std::string users;
    // Names and passwords are inserted as raw XML text, so characters such as "<" or "&" must
    // already be escaped.
    for (size_t i = 0; i < moreOperators.size(); ++i)
        users += "<user><id>" + moreOperatorId(i) + "</id><name>" + moreOperators[i].first +
                 "</name><password>" + moreOperators[i].second + "</password></user>";
    const std::string operators = moreOperatorUsers(moreOperators.size());
    root.write(
        cfg + "users.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><name>ana</name><password>pw</password></user>"
        "<user><id>33333333-3333-3333-3333-333333333333</id><name>bob</name><password>pw2</password></user>"
        "<user><id>44444444-4444-4444-4444-444444444444</id><name>eve</name><password>pw3</password></user>" +
            users + "</users></root>");
    root.write(cfg + "security.xcfg",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
               "<profiles><profile><name>Operators</name><resources>"
               "<resource><id>DEV-1</id><type>Device</type></resource></resources></profile></profiles>"
               "<users>"
               "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators</name>"
               "</profile></profiles></user>"
               "<user><id>33333333-3333-3333-3333-333333333333</id></user>" +
                   operators + "</users></security></root>");
    root.write(cfg + "default.xcfg",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><information><program>Telvaro</program>"
               "<version>4.29.0</version></information><commSystem/><deviceGroups/><viewSetups/><unitSetups/>"
               "<preferences><authentication>" +
                   authentication + "</authentication></preferences></main>");
}

// Finds quoted values only and takes the first match: name "nonce" in nonce="ab12" gives ab12,
// while an unquoted value such as stale=true gives an empty text. The name becomes part of the
// regular expression, so it should be a plain word.
std::string challengeParameter(const std::string& answer, const std::string& name) {
    std::smatch m;
    if (std::regex_search(answer, m, std::regex(name + "=\"([^\"]*)\"")))
        return m[1];
    return std::string();
}

// Only "security.xcfg" is replaced. Ids depend on the index alone, so if three more operators were
// written and moreOperators is 2, the ids ending in 0 and 1 keep the profile, while the third
// stays a user in "users.xcfg" without an entry here.
void writeOperatorDevices(const ScratchFolder& root, const std::vector<std::string>& devices,
                          const std::vector<std::string>& calculatedGroups, size_t moreOperators) {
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
                   "<name>Operators</name></profile></profiles></user>" +
                   moreOperatorUsers(moreOperators) + "</users></security></root>");
}

namespace {

std::string md5Of(const std::string& text) {
    // 32 hexadecimal digits and the terminator.
    char hex[33];
    md5Hex(text.data(), text.size(), hex);
    return hex;
}

} // namespace

std::string digestAuthorization(const std::string& user, const std::string& password,
                                const std::string& target, const std::string& nonce,
                                const std::string& opaque, int count, const std::string& method) {
    char nc[9];
    // The count is sent as eight hexadecimal digits, so 10 becomes "0000000a", while the client
    // nonce uses the decimal form, "c10". The hash below must take exactly the text that is sent.
    std::snprintf(nc, sizeof nc, "%08x", count);
    const std::string cnonce = "c" + std::to_string(count);
    // The order is fixed by the Digest scheme: the hash of user, realm and password, then nonce,
    // count, client nonce and qop, then the hash of method and target. The realm hashed here has
    // to equal the one in the header line.
    const std::string response = md5Of(md5Of(user + ":Telvaro:" + password) + ":" + nonce + ":" + nc + ":" +
                                       cnonce + ":auth:" + md5Of(method + ":" + target));
    return "Authorization: Digest username=\"" + user + "\", realm=\"Telvaro\", nonce=\"" + nonce +
           "\", uri=\"" + target + "\", response=\"" + response + "\", opaque=\"" + opaque +
           "\", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\"\r\n";
}
