#pragma once

#include <string>
#include <utility>
#include <vector>

class ScratchFolder;

// The users, profiles and application preferences of the access-control
// tests, written into a configuration folder ("mnt/f1/Cfg/" of a host root):
//   - "ana" (password "pw") with the profile "Operators", which grants the
//     device "DEV-1";
//   - "bob" (password "pw2") listed in "security.xcfg" without profiles, so
//     he has no right at all;
//   - "eve" (password "pw3"), a user of "users.xcfg" only.
// authentication is the application's "preferences/authentication" text.
// moreOperators (names and passwords) are users with ana's profile besides.
void writeSecurityFiles(const ScratchFolder& root, const std::string& authentication,
                        const std::vector<std::pair<std::string, std::string>>& moreOperators = {});

// After writeSecurityFiles: "ana"'s profile "Operators" grants these devices
// and calculated-variables groups (ids) in place of "DEV-1"; "bob" is no
// longer listed, and of the more operators the first moreOperators keep
// the profile.
void writeOperatorDevices(const ScratchFolder& root, const std::vector<std::string>& devices,
                          const std::vector<std::string>& calculatedGroups = {}, size_t moreOperators = 0);

// The value of a parameter of a Digest challenge ("nonce", "opaque", ...);
// empty when the answer has none.
std::string challengeParameter(const std::string& answer, const std::string& name);

// A Digest login header line (qop "auth", ending with CRLF) of the user for
// a request of the method (GET unless named) for the target, answering the
// nonce and opaque value given, with this count (and the client nonce
// "c<count>").
std::string digestAuthorization(const std::string& user, const std::string& password,
                                const std::string& target, const std::string& nonce,
                                const std::string& opaque, int count, const std::string& method = "GET");
