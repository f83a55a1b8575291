#pragma once

#include <string>
#include <vector>

// An answer as curl saw it: the status (0 when curl gave none) and the body.
struct HttpAnswer {
    int status = 0;
    std::string body;
};

// Runs curl silently with the options before the URL and splits its output
// into the body and the status code; waits at most timeoutMs for curl.
HttpAnswer curlAnswer(const std::vector<std::string>& options, const std::string& url, int timeoutMs = 90000);

// xmllint --xpath on a document: the text of the expression's result
// without trailing newlines, or "<no result>" when xmllint fails (also for
// an empty node set). The answer comes from a kept xmllint shell of the
// document (support/XmllintDocument.h).
std::string xmlXpath(const std::string& xml, const std::string& expression);
