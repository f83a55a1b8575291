#pragma once

#include <vector>

#include "http/server/XCProcessHttpRequest.h"

// GET services/discriminators/: the discriminators of the configuration
// folder, each a file named by its id (a GUID text), ".", its name and
// ".xdct", with an hour-type index of the same name and ".xdcti". get.xml
// lists them, getDiscriminator.xml gives the definitions of the asked ids,
// getHourTypes.xml the hour types of the asked names with the prefix that
// qualifies a variable reference with them.
//
// An id or name of a request becomes part of a file pattern; one holding a
// "/" or a pattern character ("*", "?", "[") would select other files and
// is answered like an unknown one.
class XCProcessHttpRequestGetDiscriminators : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerGet();
    int answerDiscriminator();
    int answerHourTypes();

private:
    // The texts of every query parameter of that name, in order.
    std::vector<XCWString> parameters(const wchar_t* name) const;
};
