#pragma once

#include "http/edit/XCHttpCommandBusFactory.h"

// The engine's maker of the PUT services' command buses: each bus is a new
// synchronous command bus.
class XCEngineCommandBusFactory final : public XCHttpCommandBusFactory {
public:
    XCEngineCommandBusFactory() = default;
    ~XCEngineCommandBusFactory() override = default;
    XCHttpCommandBus* createBus() const override;
};
