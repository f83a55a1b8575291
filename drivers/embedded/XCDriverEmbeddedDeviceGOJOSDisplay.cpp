// The front display of the host box: the file the display process reads and
// the signal that tells it to read it again.

#include <atomic>
#include <csignal>
#include <cwchar>
#include <mutex>
#include <string>

#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostSignal.h"
#include "platform/XCNoFollowFile.h"

namespace {

typedef XCDriverVarsEmbeddedDeviceGOJOS DisplayVars;

const int kDisplayLineLength = 20;
// The most of an existing display file that is read back.
const size_t kDisplayFileLimit = 256 * 1024;

// Atomic because the setter may run on another thread than the polling that reads it in
// refreshDisplay().
std::atomic<uint32_t> g_displayIntervalMs{1000};

std::mutex& displayProgramMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reference is used only under displayProgramMutex(); writeDisplayFile() copies the name out
// before it signals.
std::string& displayProgram() {
    static std::string name("uid");
    return name;
}

// The plain letter of an accented Latin-1 letter; a space for anything else.
wchar_t plainDisplayLetter(unsigned lowByte) {
    struct Range {
        unsigned first, last;
        wchar_t letter;
    };
    // Both ends of a range belong to it. 0xE9 lies in 0xE8..0xEB and gives 'e', while 0xF1 falls
    // in a gap between ranges and gives a space.
    static const Range ranges[] = {
        {0xC0, 0xC2, L'A'}, {0xC4, 0xC4, L'A'}, {0xC8, 0xCB, L'E'}, {0xCC, 0xCF, L'I'}, {0xD2, 0xD4, L'O'},
        {0xD6, 0xD6, L'O'}, {0xD9, 0xDC, L'U'}, {0xE0, 0xE2, L'a'}, {0xE4, 0xE4, L'a'}, {0xE8, 0xEB, L'e'},
        {0xEC, 0xEF, L'i'}, {0xF2, 0xF4, L'o'}, {0xF6, 0xF6, L'o'}, {0xF9, 0xFC, L'u'}};
    for (const Range& r : ranges)
        if (lowByte >= r.first && lowByte <= r.last)
            return r.letter;
    return L' ';
}

} // namespace

void XCDriverEmbeddedDeviceGOJOS::setDisplayIntervalMs(uint32_t ms) {
    g_displayIntervalMs.store(ms);
}

void XCDriverEmbeddedDeviceGOJOS::setDisplayProgramName(const std::string& name) {
    std::lock_guard<std::mutex> guard(displayProgramMutex());
    displayProgram() = name;
}

void XCDriverEmbeddedDeviceGOJOS::fitDisplayText(XCWString& text) {
    std::wstring fitted;
    // Each character read gives exactly one character, so columns keep their place and the cut at
    // 20 is a cut of the source text.
    for (int i = 0; i < text.length() && i < kDisplayLineLength; ++i) {
        const wchar_t c = text.data()[i];
        if (c < 0x20)
            fitted.push_back(L' '); // a control character would make the file no XML
        else if (c <= 125)
            fitted.push_back(c);
        else
            fitted.push_back(plainDisplayLetter(static_cast<unsigned>(c) & 0xFF));
    }
    text = fitted.c_str();
}

const XmlNode* XCDriverEmbeddedDeviceGOJOS::copyOwnElement(XmlDocument& copy) const {
    DriverSettings* settings = DriverSettings::getInstance();
    // The returned node lives inside `copy`, so the caller must keep that document in scope as
    // long as it uses the element.
    return settings && settings->copyDeviceNode(getId(), copy) ? copy.getRoot() : nullptr;
}

int XCDriverEmbeddedDeviceGOJOS::buildDisplayItems() {
    XmlDocument own;
    const XmlNode* element = copyOwnElement(own);
    if (!element)
        return 0;
    // Cleared only once the box element is found: without it the previous list stays, whereas an
    // element without "displayVars/vars" leaves the list empty.
    displayItems.clear();
    const XmlNode* vars = element->findNode(L"displayVars/vars");
    if (!vars)
        return 0;
    const int count = vars->childCount();
    for (int n = 1; n <= count; ++n) {
        wchar_t path[64];
        // Items are looked up by their "num", so they are shown in number order and not in
        // document order; a number without an entry is skipped.
        std::swprintf(path, 64, L"var?num=%d?", n);
        const XmlNode* var = vars->findNode(path);
        if (!var)
            continue;
        std::unique_ptr<SDisplayItem> item(new SDisplayItem());
        XCWString name;
        var->getChildText(name, L"name", L"");
        item->reference.reset(new XCDriverVariable());
        item->reference->setReference(name);
        // A trial binding, released at once: only its outcome is kept, for writeDisplayFile() to
        // compare with the state at the next refresh.
        item->bound = item->reference->bind();
        if (item->bound)
            item->reference->unbind();
        var->getChildText(item->label, L"description", L"");
        // A start value that an ordinary reading will not equal, so the first reading counts as a
        // change and gets the file written.
        item->lastValue.setDouble(2147483647.0);
        displayItems.push_back(std::move(item));
    }
    return count;
}

// The text is taken by value because fitDisplayText() rewrites it in place.
void XCDriverEmbeddedDeviceGOJOS::appendDisplayLine(XmlNode* item, XCWString text) {
    fitDisplayText(text);
    item->addChild(L"line")->setText(text);
}

// Prepares the slaves flag, lets writeDisplayFile() decide whether anything needs writing, then
// starts a new interval. With 1000 ms set, a call 600 ms after the last refresh returns without
// touching any flag, so a pending input or output change waits for a later call.
void XCDriverEmbeddedDeviceGOJOS::refreshDisplay() {
    if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), lastDisplayWrite)) < g_displayIntervalMs.load())
        return;
    // The slaves flag: whether any ordinary driver reports a failure.
    XCWString slaves(L"0");
    // The temporary list exists until the loop is left, also through the break. One failing driver
    // is enough, and the box itself does not count.
    for (XCDriver* driver : XCHeldDriverList(XCHeldDriverList::Ordinary))
        if (driver != this && (driver->getStatus() & 2)) {
            slaves = L"1";
            break;
        }
    // The comparison must come before the assignment below, which overwrites the text of the
    // previous refresh.
    slavesChanged = !(slaves == slavesText);
    slavesText = slaves;
    writeDisplayFile();
    inOutChanged = false;
    lastDisplayWrite = getTickCountMs();
}

// Works in two passes over the items: the first only looks for changes, the second binds each item
// again and renders it. The file and the signal come last, so every early return leaves the
// display as it was.
void XCDriverEmbeddedDeviceGOJOS::writeDisplayFile() {
    XmlDocument own;
    const XmlNode* element = copyOwnElement(own);
    if (!element)
        return;
    // Change detection: a variable that became bindable, or stopped being
    // so, rebuilds the list and waits for the next refresh.
    bool changed = false;
    for (auto& item : displayItems) {
        XCDriverVariable& reference = *item->reference;
        const bool bindable = reference.bind();
        if (bindable != item->bound) {
            reference.unbind();
            // The rebuild destroys the items this loop is walking over, including the one behind
            // `reference`, so the method must return straight after it.
            buildDisplayItems();
            return;
        }
        if (!bindable)
            continue;
        // An item with status 0 is drawn as "?" in the second pass, so it has no value to compare
        // here.
        if (reference.getStatus() != 0) {
            XCValue value;
            reference.getValue(value);
            if (!(value == item->lastValue)) {
                item->lastValue = value;
                changed = true;
            }
        }
        reference.unbind();
    }
    if (!changed && !inOutChanged && !slavesChanged)
        return;

    // An existing file that parses lends its root element, which is emptied and filled again; an
    // absent, unreadable or malformed one is replaced by a new "main" root.
    XmlDocument document;
    std::string existing;
    if (!XCNoFollowFile::read(kDisplayFile, kDisplayFileLimit, existing) ||
        !document.parse(existing.c_str()) || !document.getRoot())
        document.createRoot(L"main");
    XmlNode* root = document.getRoot();
    root->clear();
    XCWString revision;
    element->getChildText(revision, L"revision", L"");
    root->setChildText(L"id", revision);
    root->setChildText(L"slaves", slavesText);
    XCWString enabled;
    // The default "T" makes the date line, like the input/output block below, appear unless the
    // configuration turns it off.
    element->getChildText(enabled, L"displayVars/enableDateTime", L"T");
    if (enabled == XCWString(L"T"))
        root->addChild(L"item")->addChild(L"line")->setText(L"$DATETIME$");
    element->getChildText(enabled, L"displayVars/enableInOut", L"T");
    if (enabled == XCWString(L"T")) {
        XmlNode* item = root->addChild(L"item");
        item->addChild(L"line")->setText(L"INPUTS       OUTPUTS");
        std::wstring states;
        // Must run under the driver mutex. A variable that does not exist shows 0, and the value
        // is cut to an integer first, so 0.5 shows 0 and 1.0 shows 1.
        auto digit = [this](uint32_t code) {
            double value = 0.0;
            if (XCVSVariable* v = findVariableByCode(code))
                v->getValueDouble(value);
            return static_cast<int>(value) ? L'1' : L'0';
        };
        {
            // One lock covers all the states, so they belong to the same moment. If it cannot be
            // had, the line stays empty and the rest is still written.
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"variable")) {
                for (int k = 0; k < 8; ++k)
                    states.push_back(digit(DisplayVars::kFirstInput + k));
                // Eight inputs, six spaces and six outputs make 20 characters, exactly one display
                // line.
                states.append(L"      ");
                for (int k = 0; k < 6; ++k)
                    states.push_back(digit(DisplayVars::kFirstOutput + k));
            }
        }
        item->addChild(L"line")->setText(states.c_str());
    }
    for (auto& item : displayItems) {
        XCDriverVariable& reference = *item->reference;
        const bool bindable = reference.bind();
        // Items were unbound after the first pass, so this can have changed since. The half-built
        // document is dropped, and the loop must end because the list is rebuilt.
        if (bindable != item->bound) {
            reference.unbind();
            buildDisplayItems();
            return;
        }
        XmlNode* node = root->addChild(L"item");
        if (!bindable) {
            appendDisplayLine(node, XCWString(L"?"));
            appendDisplayLine(node, XCWString(L"?                  ?"));
            continue;
        }
        VariableInfo info;
        reference.getInfo(info);
        XCWString unit;
        formatUnitText(unit, info.unit, info.displayUnitsFactor);
        XCWString label = item->label;
        if (label.isEmpty()) {
            XCDriver* owner = reference.getDriver();
            std::wstring driverName = owner ? owner->getName().data() : L"";
            // Only a leading prefix is removed: "R$CAL_Pump" becomes "Pump". With the description
            // "Level" the label is then "Pump.Level".
            if (driverName.rfind(L"R$CAL_", 0) == 0)
                driverName = driverName.substr(6);
            XCWString description;
            resolveTextXml(info.description, description);
            driverName += L".";
            driverName += description.data();
            label = driverName.c_str();
        }
        appendDisplayLine(node, label);
        XCWString valueText;
        if (reference.getStatus() == 0) {
            valueText = L"?";
        } else {
            XCValue value;
            reference.getValue(value);
            if (value.getType() == XCValue::TypeWString)
                valueText = value.getWString();
            else
                formatNumber(valueText, value.getDouble(), info.displayDecimals, true);
        }
        // Padding puts the unit at the right edge: with "kWh", "12.5" is filled up to 17
        // characters and the unit completes 20. A longer value gets no padding, and the fitting
        // then cuts from the end, the unit first.
        while (valueText.length() < kDisplayLineLength - unit.length())
            valueText.appendChar(L' ');
        valueText.append(unit);
        appendDisplayLine(node, valueText);
        reference.unbind();
    }

    XCString bytes;
    document.toString(bytes, true);
    XCNoFollowFile::replace(kDisplayFile, std::string(bytes.data(), static_cast<size_t>(bytes.length())),
                            0644);
    std::string program;
    {
        // The name is copied so that the mutex is not held while the process is signalled.
        std::lock_guard<std::mutex> guard(displayProgramMutex());
        program = displayProgram();
    }
    // Sent after the file is replaced, so that the display process rereads the new content. The
    // program name matters because SIGUSR1 by default ends a process that does not handle it.
    XCHostSignal::signalFromPidFile(kDisplayPidFile, program, SIGUSR1);
}
