/*
 * Gets its answers about HTTP and XML from outside tools, whose printed output it cuts to shape.
 */
#include "support/HttpProbe.h"

#include <cstdlib>

#include "support/RunProgram.h"
#include "support/XmllintDocument.h"

HttpAnswer curlAnswer(const std::vector<std::string>& options, const std::string& url, int timeoutMs) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-o", "-", "-w", "\n%{http_code}", url});
    const ProgramResult r = runProgram(argv, std::string(), timeoutMs);
    HttpAnswer out;
    // The -w text follows the body, so the last newline is the one before the code, whatever
    // newlines the body holds: "a\nb\n200" gives the body "a\nb" and the status 200.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

std::string xmlXpath(const std::string& xml, const std::string& expression) {
    const XmllintXpathAnswer answer = xmllintXpath(xml, expression);
    if (!answer.succeeded)
        return "<no result>";
    std::string out = answer.output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
