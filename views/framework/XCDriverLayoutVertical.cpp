/*
 * Hands the metrics to the base layout and adds no state.
 */
#include "views/framework/XCDriverLayoutVertical.h"

XCDriverLayoutVertical::XCDriverLayoutVertical(const XCDriverLayoutMetrics* metrics)
    : XCDriverLayout(metrics) {}

XCDriverLayoutVertical::~XCDriverLayoutVertical() = default;
