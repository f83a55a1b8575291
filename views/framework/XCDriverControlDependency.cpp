#include "views/framework/XCDriverControlDependency.h"

#include "views/framework/XCViewSink.h"

namespace {

std::unique_ptr<XCDriverControlDependency::Record> dependencyRecord(const wchar_t* id, const wchar_t* value,
                                                                    bool enabled) {
    std::unique_ptr<XCDriverControlDependency::Record> record(new XCDriverControlDependency::Record);
    record->id = id ? id : L"";
    record->value = value ? value : L"";
    record->enabled = enabled;
    return record;
}

void describeDependencyRecord(XCViewSink& sink, const wchar_t* name,
                              const XCDriverControlDependency::Record& r) {
    sink.open(name);
    sink.leaf(L"id", r.id);
    sink.leaf(L"value", r.value);
    sink.leafBool(L"enabled", r.enabled);
    sink.close();
}

} // namespace

XCDriverControlDependency::XCDriverControlDependency() = default;

XCDriverControlDependency::~XCDriverControlDependency() = default;

XCDriverControlDependency::Entry* XCDriverControlDependency::addDependency() {
    m_entries.emplace_back(new Entry);
    return m_entries.back().get();
}

int XCDriverControlDependency::addFrom(Entry* entry, const wchar_t* id, const wchar_t* value, bool enabled) {
    if (!entry)
        return 0;
    entry->from.push_back(dependencyRecord(id, value, enabled));
    return 1;
}

int XCDriverControlDependency::addTo(Entry* entry, const wchar_t* id, const wchar_t* value, bool enabled) {
    if (!entry)
        return 0;
    entry->to.push_back(dependencyRecord(id, value, enabled));
    return 1;
}

void XCDriverControlDependency::writeXml(XmlNode* parent) const {
    XCViewDomSink sink(parent);
    if (!sink.isOpen())
        return;
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        if (entry->from.empty() || entry->to.empty())
            continue;
        sink.open(L"dependency");
        for (const std::unique_ptr<Record>& record : entry->from)
            describeDependencyRecord(sink, L"from", *record);
        for (const std::unique_ptr<Record>& record : entry->to)
            describeDependencyRecord(sink, L"to", *record);
        sink.close();
    }
}
