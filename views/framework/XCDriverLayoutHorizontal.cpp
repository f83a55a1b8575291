/*
 * Hands the metrics pointer to the base, which keeps but never deletes it.
 */
#include "views/framework/XCDriverLayoutHorizontal.h"

XCDriverLayoutHorizontal::XCDriverLayoutHorizontal(const XCDriverLayoutMetrics* metrics)
    : XCDriverLayout(metrics) {}

XCDriverLayoutHorizontal::~XCDriverLayoutHorizontal() = default;
