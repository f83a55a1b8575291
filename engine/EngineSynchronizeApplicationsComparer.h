#pragma once

class XmlDocument;

// Decides whether an application exported by the desktop editor may replace
// the running one. The import asks it before it touches anything.
class EngineSynchronizeApplicationsComparer {
public:
    // True when the application (the exported device-tree document) may be
    // imported.
    virtual bool compare(const XmlDocument& application) = 0;

protected:
    EngineSynchronizeApplicationsComparer() = default;
    ~EngineSynchronizeApplicationsComparer() = default;
};
