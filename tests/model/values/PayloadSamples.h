#pragma once

// One filled payload of every kind, with changes that each alter a single
// field, for the copy and equality tests of the variant value and the
// payloads.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexCPP.h"
#include "model/values/XCValueComplexDUFURCLW.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexEngineEvent.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexFire.h"
#include "model/values/XCValueComplexHAC.h"
#include "model/values/XCValueComplexImageBuffer.h"
#include "model/values/XCValueComplexInterval.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/values/XCValueComplexMovements.h"
#include "model/values/XCValueComplexOccupancy.h"
#include "model/values/XCValueComplexRIFUKCLW.h"
#include "model/values/XCValueComplexString.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "model/values/XCValueComplexXFO.h"

namespace payload_samples {

using Change = std::function<void(XCValueComplex&)>;
// A readable dump of every field, so that copies of the kinds that never
// compare equal can still be checked field by field.
using Dump = std::function<std::string(const XCValueComplex&)>;

struct Sample {
    const char* name;
    int32_t kind;
    std::function<std::unique_ptr<XCValueComplex>()> make;
    std::vector<Change> changes;
    Dump dump;
};

inline XCDateTime date(int d, int ms = 0) {
    return XCDateTime(2024, 3, d, 7, 8, 9, ms, 0);
}

inline std::string str(double v) {
    return std::to_string(v);
}
inline std::string str(const XCDateTime& v) {
    return std::to_string(v.toUnixSeconds()) + "." + std::to_string(v.getMicroseconds());
}
inline std::string str(const XCWString& v) {
    std::string s;
    for (int32_t i = 0; i < v.length(); ++i)
        s += std::to_string(static_cast<int>(v.data()[i])) + ",";
    return s;
}
inline std::string str(const XCString& v) {
    return std::string(v.data(), v.length());
}

template <class X> X& as(XCValueComplex& p) {
    return static_cast<X&>(p);
}
template <class X> const X& as(const XCValueComplex& p) {
    return static_cast<const X&>(p);
}

inline XCString bytesOf(const char* p, int n) {
    XCString s;
    s.assignChars(p, n);
    return s;
}

inline std::vector<Sample> all() {
    std::vector<Sample> s;

    s.push_back({"plain",
                 1,
                 [] {
                     auto p = std::make_unique<XCValueComplex>();
                     p->number = 12.5;
                     p->flags = 3;
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { p.number = 12.25; }, [](XCValueComplex& p) { p.flags = 4; }},
                 [](const XCValueComplex& p) { return str(p.number) + "/" + std::to_string(p.flags); }});

    s.push_back({"FO",
                 2,
                 [] {
                     auto p = std::make_unique<XCValueComplexFO>();
                     p->values = {1.5, -2.0, 3.0};
                     p->abscissae = {1, 2, 3};
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexFO>(p).values[2] = 3.5; },
                  [](XCValueComplex& p) { as<XCValueComplexFO>(p).abscissae[0] = 0; },
                  [](XCValueComplex& p) {
                      as<XCValueComplexFO>(p).values.push_back(4);
                      as<XCValueComplexFO>(p).abscissae.push_back(4);
                  }},
                 nullptr});

    s.push_back({"ARM",
                 3,
                 [] {
                     auto p = std::make_unique<XCValueComplexARM>();
                     p->addHarmonic(4.5, 3);
                     p->addHarmonic(1.25, 5);
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexARM>(p).values[1] = 1.5; },
                  [](XCValueComplex& p) { as<XCValueComplexARM>(p).orders[0] = 2; },
                  [](XCValueComplex& p) { as<XCValueComplexARM>(p).addHarmonic(0.5, 7); }},
                 nullptr});

    s.push_back({"EVQ",
                 4,
                 [] {
                     auto p = std::make_unique<XCValueComplexEVQ>();
                     p->value = 87.5;
                     p->phase = 2;
                     p->duration = 120.0;
                     p->averageValue = 90.0;
                     p->previousValue = 99.0;
                     p->eventType = 1;
                     p->endForced = 1;
                     p->profileTimes = {date(1), date(1, 10)};
                     p->profileValues = {88.0, 89.0};
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexEVQ>(p).value = 87.0; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).phase = 3; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).duration = 0.0; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).averageValue = 91.0; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).previousValue = 98.0; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).eventType = 0; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).endForced = 0; },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).profileTimes[1] = date(2); },
                  [](XCValueComplex& p) { as<XCValueComplexEVQ>(p).profileValues[0] = 1.0; }},
                 nullptr});

    s.push_back({"Interval",
                 5,
                 [] {
                     auto p = std::make_unique<XCValueComplexInterval>();
                     p->begin = date(1);
                     p->end = date(2);
                     p->beginState = 1;
                     p->endState = 0;
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexInterval>(p).begin = date(1, 1); },
                  [](XCValueComplex& p) { as<XCValueComplexInterval>(p).end = XCDateTime(); },
                  [](XCValueComplex& p) { as<XCValueComplexInterval>(p).beginState = 2; },
                  [](XCValueComplex& p) { as<XCValueComplexInterval>(p).endState = 1; }},
                 nullptr});

    s.push_back({"ImageBuffer",
                 6,
                 [] {
                     auto p = std::make_unique<XCValueComplexImageBuffer>();
                     p->bytes = bytesOf("\x89PNG\r\n\x1a\n\0rest", 13);
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) {
                     as<XCValueComplexImageBuffer>(p).bytes = bytesOf("\x89PNH\r\n\x1a\n\0rest", 13);
                 }},
                 [](const XCValueComplex& p) { return str(as<XCValueComplexImageBuffer>(p).bytes); }});

    s.push_back({"CLW",
                 7,
                 [] {
                     auto p = std::make_unique<XCValueComplexCLW>();
                     for (int contract = 1; contract <= 2; ++contract) {
                         XCValueComplexCLW::Closing c;
                         c.contract = contract;
                         c.period = 0;
                         c.activeAbsolute = 100 * contract;
                         c.activeIncrement = 101 * contract;
                         c.inductiveAbsolute = 102 * contract;
                         c.excess = 103 * contract;
                         c.activeQuality = 1;
                         c.inductiveQuality = 2;
                         c.excessQuality = 3;
                         c.maxDemandTime = date(3);
                         c.periodEnd = date(4);
                         p->closings.push_back(c);
                     }
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[1].contract = 3; },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[0].period = 1; },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[1].activeIncrement = 0; },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[1].activeQuality = 9; },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[0].inductiveQuality = 9; },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[0].excessQuality = 9; },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[0].maxDemandTime = date(5); },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings[1].periodEnd = date(5); },
                  [](XCValueComplex& p) { as<XCValueComplexCLW>(p).closings.pop_back(); }},
                 nullptr});

    s.push_back({"XFO",
                 8,
                 [] {
                     auto p = std::make_unique<XCValueComplexXFO>();
                     p->firstParameter = 6.0;
                     p->secondParameter = 2.0;
                     p->values = {230.0, 231.5};
                     p->times = {date(1), date(1, 10)};
                     p->offset = 3.5;
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexXFO>(p).firstParameter = 7.0; },
                  [](XCValueComplex& p) { as<XCValueComplexXFO>(p).secondParameter = 0.0; },
                  [](XCValueComplex& p) { as<XCValueComplexXFO>(p).values[1] = 231.0; },
                  [](XCValueComplex& p) { as<XCValueComplexXFO>(p).times[0] = date(1, 1); },
                  [](XCValueComplex& p) { as<XCValueComplexXFO>(p).offset = -1.0; }},
                 nullptr});

    {
        Sample x{"XEVQ",
                 9,
                 [] {
                     auto p = std::make_unique<XCValueComplexXEVQ>();
                     p->beginPhase = 1;
                     p->endPhase = 2;
                     p->eventType = 1;
                     p->duration = 40.0;
                     p->endForced = 1;
                     p->previousValue = 95.0;
                     p->hzNominal = 50.0;
                     p->vNominal = 230.0;
                     p->vNominalL1 = 231.0;
                     p->vNominalL2 = 232.0;
                     p->vNominalL3 = 233.0;
                     p->aNominal = 5.0;
                     p->pNominal = 1000.0;
                     p->overvoltageThreshold = 110.0;
                     p->sagThreshold = 90.0;
                     p->interruptionThreshold = 10.0;
                     p->value = 85.0;
                     p->valuePresent = 1;
                     p->previousValuePresent = 1;
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {},
                 nullptr};
        using P = XCValueComplexXEVQ;
        x.changes = {[](XCValueComplex& p) { as<P>(p).beginPhase = 3; },
                     [](XCValueComplex& p) { as<P>(p).endPhase = 3; },
                     [](XCValueComplex& p) { as<P>(p).eventType = 2; },
                     [](XCValueComplex& p) { as<P>(p).duration = 41.0; },
                     [](XCValueComplex& p) { as<P>(p).endForced = 0; },
                     [](XCValueComplex& p) { as<P>(p).previousValue = 96.0; },
                     [](XCValueComplex& p) { as<P>(p).hzNominal = 60.0; },
                     [](XCValueComplex& p) { as<P>(p).vNominal = 231.0; },
                     [](XCValueComplex& p) { as<P>(p).vNominalL1 = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).vNominalL2 = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).vNominalL3 = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).aNominal = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).pNominal = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).overvoltageThreshold = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).sagThreshold = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).interruptionThreshold = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).value = 1.0; },
                     [](XCValueComplex& p) { as<P>(p).valuePresent = 0; },
                     [](XCValueComplex& p) { as<P>(p).previousValuePresent = 0; }};
        s.push_back(x);
    }

    s.push_back({"MEKES",
                 10,
                 [] {
                     auto p = std::make_unique<XCValueComplexMEKES>();
                     p->begin = date(1);
                     p->end = date(2);
                     p->energy = 12.345;
                     p->tag = 4711.0;
                     p->serial = 9.0;
                     p->plug = 2;
                     p->socket = XCWString(L"Socket \u00c9 1");
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexMEKES>(p).begin = date(3); },
                  [](XCValueComplex& p) { as<XCValueComplexMEKES>(p).end = XCDateTime(); },
                  [](XCValueComplex& p) { as<XCValueComplexMEKES>(p).energy = 12.0; },
                  [](XCValueComplex& p) { as<XCValueComplexMEKES>(p).tag = 4712.0; },
                  [](XCValueComplex& p) { as<XCValueComplexMEKES>(p).serial = -1.0; },
                  [](XCValueComplex& p) { as<XCValueComplexMEKES>(p).plug = 1; },
                  [](XCValueComplex& p) { as<XCValueComplexMEKES>(p).socket = XCWString(L"Socket E 1"); }},
                 nullptr});

    s.push_back({"HAC",
                 11,
                 [] {
                     auto p = std::make_unique<XCValueComplexHAC>();
                     p->codes = {1, 2};
                     p->userNames = {XCWString(L"ana"), XCWString(L"jos\u00e9")};
                     p->officeNames = {XCWString(L"north"), XCWString(L"south")};
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexHAC>(p).codes[1] = 3; },
                  [](XCValueComplex& p) { as<XCValueComplexHAC>(p).userNames[1] = XCWString(L"jose"); },
                  [](XCValueComplex& p) { as<XCValueComplexHAC>(p).officeNames[0] = XCWString(L"nort"); }},
                 nullptr});

    s.push_back(
        {"EngineEvent",
         12,
         [] {
             auto p = std::make_unique<XCValueComplexEngineEvent>();
             p->text = XCString("engine started");
             p->firstInteger = 5;
             p->secondInteger = -6;
             p->wideText = XCWString(L"arranque");
             p->guid = XCGuid(0x01234567, 0x89AB, 0xCDEF, 1, 2, 3, 4, 5, 6, 7, 8);
             p->flag = 1;
             return std::unique_ptr<XCValueComplex>(std::move(p));
         },
         {[](XCValueComplex& p) { as<XCValueComplexEngineEvent>(p).text = XCString("engine stopped"); },
          [](XCValueComplex& p) { as<XCValueComplexEngineEvent>(p).firstInteger = 6; },
          [](XCValueComplex& p) { as<XCValueComplexEngineEvent>(p).secondInteger = 6; },
          [](XCValueComplex& p) { as<XCValueComplexEngineEvent>(p).wideText = XCWString(L"parada"); },
          [](XCValueComplex& p) {
              as<XCValueComplexEngineEvent>(p).guid =
                  XCGuid(0x01234567, 0x89AB, 0xCDEF, 1, 2, 3, 4, 5, 6, 7, 9);
          },
          [](XCValueComplex& p) { as<XCValueComplexEngineEvent>(p).flag = 0; }},
         nullptr});

    s.push_back({"RIFUKCLW",
                 13,
                 [] {
                     auto p = std::make_unique<XCValueComplexRIFUKCLW>();
                     XCValueComplexRIFUKCLW::Closing c;
                     c.contract = 1;
                     c.tariff = 2;
                     c.activeTotal = 1000;
                     c.maxDemandTariff = 77;
                     c.closingTime = date(6);
                     p->closings.push_back(c);
                     c.tariff = 3;
                     p->closings.push_back(c);
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {},
                 [](const XCValueComplex& p) {
                     std::string out;
                     for (const auto& c : as<XCValueComplexRIFUKCLW>(p).closings) {
                         for (int32_t f : {c.contract, c.tariff, c.activeTotal, c.activeTariff,
                                           c.inductiveTotal, c.inductiveTariff, c.capacitiveTotal,
                                           c.capacitiveTariff, c.maxDemandTotal, c.maxDemandTariff})
                             out += std::to_string(f) + ",";
                         out += str(c.closingTime) + ";";
                     }
                     return out;
                 }});

    s.push_back({"String",
                 14,
                 [] {
                     auto p = std::make_unique<XCValueComplexString>();
                     p->text = XCString("caf\xc3\xa9");
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexString>(p).text = XCString("cafe"); }},
                 nullptr});

    s.push_back(
        {"Fire",
         15,
         [] {
             auto p = std::make_unique<XCValueComplexFire>();
             XCValueComplexFire::Entry e;
             e.description = XCWString(L"smoke");
             e.address = XCWString(L"1.2");
             e.pointType = XCWString(L"detector");
             e.pointText = XCWString(L"hall");
             e.zone = XCWString(L"3");
             e.zoneText = XCWString(L"ground floor");
             p->entries.push_back(e);
             return std::unique_ptr<XCValueComplex>(std::move(p));
         },
         {[](XCValueComplex& p) { as<XCValueComplexFire>(p).entries[0].description = XCWString(L"heat"); },
          [](XCValueComplex& p) { as<XCValueComplexFire>(p).entries[0].address = XCWString(L"1.3"); },
          [](XCValueComplex& p) { as<XCValueComplexFire>(p).entries[0].pointType = XCWString(L"button"); },
          [](XCValueComplex& p) { as<XCValueComplexFire>(p).entries[0].pointText = XCWString(L"hal"); },
          [](XCValueComplex& p) { as<XCValueComplexFire>(p).entries[0].zone = XCWString(L"4"); },
          [](XCValueComplex& p) { as<XCValueComplexFire>(p).entries[0].zoneText = XCWString(); }},
         nullptr});

    s.push_back(
        {"Occupancy",
         16,
         [] {
             auto p = std::make_unique<XCValueComplexOccupancy>();
             p->entries.push_back({XCWString(L"room 1"), 3600.0});
             p->entries.push_back({XCWString(L"room 2"), 0.5});
             return std::unique_ptr<XCValueComplex>(std::move(p));
         },
         {[](XCValueComplex& p) { as<XCValueComplexOccupancy>(p).entries[1].name = XCWString(L"room 3"); },
          [](XCValueComplex& p) { as<XCValueComplexOccupancy>(p).entries[0].busyTime = 3599.0; }},
         nullptr});

    s.push_back({"Movements",
                 17,
                 [] {
                     auto p = std::make_unique<XCValueComplexMovements>();
                     p->entries.push_back({XCWString(L"gate"), 4, 0x0123456789abcdefull});
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {},
                 [](const XCValueComplex& p) {
                     std::string out;
                     for (const auto& e : as<XCValueComplexMovements>(p).entries)
                         out +=
                             str(e.name) + "/" + std::to_string(e.count) + "/" + std::to_string(e.data) + ";";
                     return out;
                 }});

    s.push_back({"CPP",
                 18,
                 [] {
                     auto p = std::make_unique<XCValueComplexCPP>();
                     p->codes = {10, 20};
                     p->texts = {XCWString(L"door open"), XCWString(L"power fail")};
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexCPP>(p).codes[0] = 11; },
                  [](XCValueComplex& p) { as<XCValueComplexCPP>(p).texts[1] = XCWString(L"power"); }},
                 nullptr});

    {
        Sample x{"DUFURCLW",
                 19,
                 [] {
                     auto p = std::make_unique<XCValueComplexDUFURCLW>();
                     for (int r = 0; r < XCValueComplexDUFURCLW::RegisterCount; ++r)
                         for (int t = 0; t < XCValueComplexDUFURCLW::TariffCount; ++t)
                             p->registers[r][t] = r * 10 + t + 0.5;
                     p->date = date(7);
                     return std::unique_ptr<XCValueComplex>(std::move(p));
                 },
                 {[](XCValueComplex& p) { as<XCValueComplexDUFURCLW>(p).date = date(7, 1); }},
                 nullptr};
        // Every one of the 28 numbers takes part.
        for (int r = 0; r < XCValueComplexDUFURCLW::RegisterCount; ++r)
            for (int t = 0; t < XCValueComplexDUFURCLW::TariffCount; ++t)
                x.changes.push_back(
                    [r, t](XCValueComplex& p) { as<XCValueComplexDUFURCLW>(p).registers[r][t] += 1.0; });
        s.push_back(x);
    }
    return s;
}

} // namespace payload_samples
