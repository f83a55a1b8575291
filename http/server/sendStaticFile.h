#pragma once

template <typename T> class XCStringT;
typedef XCStringT<char> XCString;

class XCHttpRequestHeader;
class XCHttpResponse;

// The files the server sends itself from the shared-data folder: the
// browser client under "html5/", the older client under "html/" and the
// request descriptions under "html5/api/requests/".
//
// A file never comes from outside its folder: the path is normalised first
// (no "..", no hidden names), and a file whose real location (symbolic
// links resolved) lies outside the folder is answered like a missing one.
// Every function answers on the response and returns the result of its
// finish (1 when the connection can carry a further request), 0 when the
// transfer broke off.

// out = the path without one leading "/", repeated "/" and "./" steps;
// false (out empty) when a step begins with "." otherwise, so that ".."
// and hidden names never reach the file system.
bool normalizeUrlPath(const XCString& path, XCString& out);

// A file of the older client (path "html/..."): with its length, its
// modification time and an expiry twelve hours ahead; 304 when the
// request's If-Modified-Since equals that time; 404 when it cannot be read.
// "html" and "html/" give "html/index.html". While the RSS feed is
// published, the index pages get the feed's link after their head tag.
int sendStaticFile(XCHttpRequestHeader& head, const XCString& path, XCHttpResponse& response);

// A file of the browser client (path "html5..."): "html5" is redirected to
// "html5/" with the query, "html5/" gives "html5/index.html"; the file is
// sent chunked (deflated when the client accepts it) with an expiry a year
// ahead, or now for a ".manifest" file, which is also marked no-cache. The
// client's pages, scripts and style sheets go without expiry and with a weak
// tag, one for the plain and one for the deflated form, and are answered
// 304 when the request names the tag of the form it would get. Every answer
// of this path says that it varies with Accept-Encoding.
int sendHtml5File(XCHttpRequestHeader& head, const XCString& path, XCHttpResponse& response);

// The request description of a service path "api/<name>[?...]": the file
// "html5/api/requests/<name>.json" with its length, modification time and
// an expiry a year ahead; 304 and 404 as for the other files.
int sendRequestDescription(XCHttpRequestHeader& head, const XCString& servicePath, XCHttpResponse& response);
