#include "http/query/XCProcessHttpRequestGetAuth.h"

XCProcessHttpRequest* XCProcessHttpRequestGetAuth::create() {
    return new XCProcessHttpRequestGetAuth();
}
