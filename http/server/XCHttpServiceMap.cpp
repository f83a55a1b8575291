/*
 * Keeps one table of request handlers for each way of reaching a service and finds the handler for
 * a path. The shared map is filled through add() inside the initializer of instance() and is const
 * from then on, so threads can look names up in it together without a lock. A lookup splits the
 * path at its first slash, takes the name before it to the asked table, and returns the factory
 * along with what was registered beside it: the refusal from the head and whether the answer is a
 * long one.
 */
#include "http/server/XCHttpServiceMap.h"

#include <cstring>

#include "http/edit/XCProcessHttpRequestPostHtml5Api.h"
#include "http/edit/XCProcessHttpRequestPutAuth.h"
#include "http/edit/XCProcessHttpRequestPutChargePointsInterface.h"
#include "http/edit/XCProcessHttpRequestPutDeviceEvents.h"
#include "http/edit/XCProcessHttpRequestPutDevices.h"
#include "http/edit/XCProcessHttpRequestPutEngine.h"
#include "http/edit/XCProcessHttpRequestPutEvents.h"
#include "http/edit/XCProcessHttpRequestPutHtml5Api.h"
#include "http/edit/XCProcessHttpRequestPutLocked.h"
#include "http/edit/XCProcessHttpRequestPutLockedEngine.h"
#include "http/edit/XCProcessHttpRequestPutSystem.h"
#include "http/query/XCProcessHttpRequestGetAuth.h"
#include "http/query/XCProcessHttpRequestGetCalculated.h"
#include "http/query/XCProcessHttpRequestGetChargePointsInterface.h"
#include "http/query/XCProcessHttpRequestGetDeviceEvents.h"
#include "http/query/XCProcessHttpRequestGetHtml5Api.h"
#include "http/query/XCProcessHttpRequestGetMobileTV.h"
#include "http/query/XCProcessHttpRequestGetCalendarsQRX.h"
#include "http/query/XCProcessHttpRequestGetCommsystem.h"
#include "http/query/XCProcessHttpRequestGetDevices.h"
#include "http/query/XCProcessHttpRequestGetEngine.h"
#include "http/query/XCProcessHttpRequestGetFiles.h"
#include "http/query/XCProcessHttpRequestGetDiscriminators.h"
#include "http/query/XCProcessHttpRequestGetImage.h"
#include "http/query/XCProcessHttpRequestGetParking.h"
#include "http/query/XCProcessHttpRequestGetReports.h"
#include "http/query/XCProcessHttpRequestGetStyle.h"
#include "http/edit/XCProcessHttpRequestPutUser.h"
#include "http/edit/XCProcessHttpRequestPutValues.h"
#include "http/edit/XCProcessHttpRequestSkidataInterface.h"
#include "http/query/XCProcessHttpRequestGetBD.h"
#include "http/query/XCProcessHttpRequestGetEvents.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/query/XCProcessHttpRequestGetSystem.h"
#include "http/query/XCProcessHttpRequestGetUser.h"

XCHttpServiceMap::XCHttpServiceMap() = default;

// The initializer of the static local runs in the first call, and other threads calling meanwhile
// wait until it is done. Nothing called from inside it may call instance() again, as re-entering
// the initialization is undefined behaviour.
const XCHttpServiceMap& XCHttpServiceMap::instance() {
    // The service classes add their factories here as they are built.
    static const XCHttpServiceMap map = [] {
        XCHttpServiceMap services;
        services.add(Get, "engine", &XCProcessHttpRequestGetEngine::create);
        services.add(Get, "system", &XCProcessHttpRequestGetSystem::create);
        // PUT and POST are separate tables, so the refusal has to be given with both entries;
        // without it, find() would report a null refusal for that method.
        services.add(Put, "system", &XCProcessHttpRequestPutSystem::create,
                     &XCProcessHttpRequestPutSystem::refusesFromHead);
        services.add(Post, "system", &XCProcessHttpRequestPutSystem::create,
                     &XCProcessHttpRequestPutSystem::refusesFromHead);
        services.add(Put, "values", &XCProcessHttpRequestPutValues::create);
        services.add(Put, "user", &XCProcessHttpRequestPutUser::create);
        services.add(Put, "events", &XCProcessHttpRequestPutEvents::create);
        services.add(Post, "events", &XCProcessHttpRequestPutEvents::create);
        services.add(PutUnlocked, "skidataInterface", &XCProcessHttpRequestSkidataInterface::create);
        // A status tree or table of a large site waits for its room as the
        // records do: as a long answer, in the connection loop, not on a
        // worker the other users' requests need.
        services.add(Get, "devices", &XCProcessHttpRequestGetDevices::create, nullptr,
                     {"!deviceFileDates", "deviceFile", "statusTree.", "statusTable."});
        services.add(Put, "devices", &XCProcessHttpRequestPutDevices::create);
        services.add(Post, "devices", &XCProcessHttpRequestPutDevices::create);
        // The names are compared as beginnings, but records.xml does not cover recordsEve.xml,
        // which differs right after "records", so each variant and format needs its own entry.
        services.add(Get, "user", &XCProcessHttpRequestGetUser::create, nullptr,
                     {"records.xml", "records.json", "recordsEve.xml", "recordsEve.json", "recordsLog.xml",
                      "recordsLog.json", "events.xml", "events.json", "eventsExtended.xml",
                      "eventsExtended.json"});
        // With the slash in the name, only paths that go on below data or cfg count as long; a
        // remainder of just "data" does not.
        services.add(Get, "files", &XCProcessHttpRequestGetFiles::create, nullptr, {"data/", "cfg/"});
        services.add(Get, "images", &XCProcessHttpRequestGetImage::create);
        services.add(Get, "commsystem", &XCProcessHttpRequestGetCommsystem::create);
        services.add(Get, "discriminators", &XCProcessHttpRequestGetDiscriminators::create);
        services.add(Get, "calculated", &XCProcessHttpRequestGetCalculated::create);
        services.add(Get, "calendarsQRX", &XCProcessHttpRequestGetCalendarsQRX::create);
        services.add(Get, "parking", &XCProcessHttpRequestGetParking::create);
        services.add(Get, "reports", &XCProcessHttpRequestGetReports::create);
        services.add(Get, "styles", &XCProcessHttpRequestGetStyle::create);
        services.add(Get, "bd", &XCProcessHttpRequestGetBD::create, nullptr,
                     {"records.xml", "recordsEve.xml", "events.xml"});
        services.add(Get, "events", &XCProcessHttpRequestGetEvents::create, nullptr,
                     {"logger.xml", "table.xml"});
        services.add(Get, "logger", &XCProcessHttpRequestGetLogger::create, nullptr,
                     {"graph.xml", "table.xml", "table.json"});
        services.add(Put, "engine", &XCProcessHttpRequestPutEngine::create);
        // These two calls get the map while it is still local and changeable; after the return it
        // can be reached only as const.
        XCProcessHttpRequestPutLocked::registerServices(services);
        XCProcessHttpRequestPutLockedEngine::registerService(services);
        // Its other answers come from the services above over the loop-back
        // interface, where their inner requests count.
        services.add(Get, "html5Api", &XCProcessHttpRequestGetHtml5Api::create, nullptr,
                     {"records.json", "recordsEve.json", "recordsLog.json", "eventsRecords.json"});
        services.add(Put, "html5Api", &XCProcessHttpRequestPutHtml5Api::create);
        services.add(Post, "html5Api", &XCProcessHttpRequestPostHtml5Api::create);
        services.add(Get, "devicesEvents", &XCProcessHttpRequestGetDeviceEvents::create);
        services.add(Put, "devicesEvents", &XCProcessHttpRequestPutDeviceEvents::create);
        services.add(Get, "mobile", &XCProcessHttpRequestGetMobileTV::create);
        services.add(Get, "auth", &XCProcessHttpRequestGetAuth::create);
        services.add(Put, "auth", &XCProcessHttpRequestPutAuth::create);
        services.add(Get, "chargePointsInterface", &XCProcessHttpRequestGetChargePointsInterface::create);
        services.add(Put, "chargePointsInterface", &XCProcessHttpRequestPutChargePointsInterface::create);
        return services;
    }();
    return map;
}

// An unusable registration is dropped without a sign, and its name then looks unknown to find().
// Adding a name again to the same table replaces the whole entry, refusal and long answers
// included.
void XCHttpServiceMap::add(Table table, const char* name, XCHttpHandlerFactory factory,
                           XCHttpHeadRefusal refusesFromHead, std::vector<std::string> longAnswers) {
    // A name with a slash could never be found, since lookups cut the path at the first one, and a
    // null factory would look the same as a missing name.
    if (table < 0 || table >= TableCount || name == nullptr || *name == 0 ||
        std::strchr(name, '/') != nullptr || factory == nullptr)
        return;
    m_tables[table][name] = Entry{factory, refusesFromHead, std::move(longAnswers)};
}

XCHttpHandlerFactory XCHttpServiceMap::find(Table table, const XCString& path, XCString& remainder,
                                            XCHttpHeadRefusal* refusal, bool* longAnswer) const {
    // The outputs are reset before the first return, so a failed lookup leaves no values from an
    // earlier one. Because of this, remainder must not be the same object as path.
    remainder = "";
    if (refusal != nullptr)
        *refusal = nullptr;
    if (longAnswer != nullptr)
        *longAnswer = false;
    if (table < 0 || table >= TableCount)
        return nullptr;
    const int32_t slash = path.find("/");
    // "reports" alone is enough in the Get table, while "values" without a slash finds nothing in
    // Put.
    if (slash < 0 && table != Get)
        return nullptr;
    // For "devices/statusTree.xml" the slash is at 7, so the name is the first 7 characters. A
    // path that starts with a slash gives an empty name, which add() never stores.
    const std::string name(path.data(), static_cast<size_t>(slash < 0 ? path.length() : slash));
    const auto found = m_tables[table].find(name);
    if (found == m_tables[table].end())
        return nullptr;
    // The tail starts at 8 in that example, giving "statusTree.xml". "reports" and "reports/" both
    // leave the remainder empty.
    if (slash >= 0)
        remainder.assignTail(path, slash + 1);
    if (refusal != nullptr)
        *refusal = found->second.refusesFromHead;
    if (longAnswer != nullptr) {
        // The first name the path begins with decides, as the service's own
        // order of tries does.
        for (const std::string& name : found->second.longAnswers) {
            // For devices, "deviceFileDates.xml" meets "!deviceFileDates" first and the loop stops
            // with false; otherwise the later "deviceFile" would match it and make it long.
            // "deviceFile/a" fails the first name and matches the second, so it is long.
            const bool light = name[0] == '!';
            const size_t skip = light ? 1 : 0;
            // Only the name's length without its mark is compared, with case counting; a remainder
            // shorter than that does not match.
            if (std::strncmp(remainder.data(), name.c_str() + skip, name.size() - skip) == 0) {
                *longAnswer = !light;
                break;
            }
        }
    }
    return found->second.factory;
}

// The order comes from the sorted keys of std::map, and a table out of range gives an empty list.
std::vector<std::string> XCHttpServiceMap::names(Table table) const {
    std::vector<std::string> out;
    if (table < 0 || table >= TableCount)
        return out;
    for (const auto& entry : m_tables[table])
        out.push_back(entry.first);
    return out;
}
