/*
 * Turns a relay's live variables into small display codes and binds view widgets to those codes.
 * For a state request, writeDeviceState attaches the driver and calls the virtual
 * appendDeviceState, which in the base runs isDetected, ledState and infoState; these fill
 * patterns with current values and have the evaluator test them. For a view, attach comes first,
 * then writeStatusImages, whose ids addLedConditions uses. Both paths must build the same variable
 * names, since these are what ties a widget to its value.
 */
#include "selections/XCSupportVariablesRelay.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "formulas/XCEvaluator.h"
#include "formulas/XCPolaca.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "model/values/XCValue.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

XCWString supportTextId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

// "<name><channel>": a '#' in the name stands for the channel number, which
// is otherwise appended; a channel below 0 adds no number.
std::wstring supportVariableName(const std::wstring& name, int channel) {
    const size_t mark = name.find(L'#');
    if (mark != std::wstring::npos)
        return name.substr(0, mark) + std::to_wstring(channel) + name.substr(mark + 1);
    return channel < 0 ? name : name + std::to_wstring(channel);
}

} // namespace

// The variable is looked up afresh on each call. value is written only together with ValueNumber,
// so a caller's initial value survives the other two results.
XCSupportVariablesRelay::ValueState XCSupportVariablesRelay::readValue(const wchar_t* name, int channel,
                                                                       double& value) const {
    if (driver == nullptr)
        return ValueMissing;
    const std::wstring variable = supportVariableName(name, channel);
    XCDriver::VariableHandle handle = 0;
    if (!driver->getVariableHandle(variable.c_str(), handle))
        return ValueMissing;
    XCValue read;
    const bool ok = driver->getVariableValueByHandle(handle, read);
    // Released before the result is judged, so that the early return below cannot leave the handle
    // open.
    driver->releaseVariableHandle(handle);
    if (!ok || read.getType() != XCValue::TypeDouble || !std::isfinite(read.getDouble()))
        return ValueEmpty;
    value = read.getDouble();
    return ValueNumber;
}

// The model is referenced, not copied, and must outlive the object.
XCSupportVariablesRelay::XCSupportVariablesRelay(const RelaySupportModel& relayModel)
    : model(relayModel), driver(nullptr), imageWidth(0), imageHeight(0), metrics(nullptr) {}

XCSupportVariablesRelay::~XCSupportVariablesRelay() = default;

int XCSupportVariablesRelay::attach(XCDriver* relay, XCDriverLayoutMetrics* viewMetrics) {
    if (relay == nullptr || !model.accepts(relay))
        return 0;
    driver = relay;
    // A null viewMetrics replaces earlier metrics but leaves the image sizes as they are.
    metrics = viewMetrics;
    if (metrics != nullptr) {
        const int fontPixels = metrics->resolveItemSize(kSizeSymbol1).cy;
        imageWidth = imageHeight = metrics->pixelsToMillimetres(fontPixels).cy;
    }
    return 1;
}

void XCSupportVariablesRelay::resetEvaluator(XCEvaluator& evaluator) {
    evaluator.reset();
}

// With ST3 at 2, the pattern {ST}==2 for channel 3 becomes (2.00000000000000000)==2. The values
// are all read before anything is evaluated, so one variable without a number fails the pattern
// even where an || would make it irrelevant. After false, text may hold a partial expansion.
bool XCSupportVariablesRelay::expandPattern(const wchar_t* pattern, int channel, std::wstring& text) const {
    text.clear();
    if (driver == nullptr)
        return false;
    for (const wchar_t* p = pattern; *p != L'\0'; ++p) {
        if (*p != L'{') {
            text += *p;
            continue;
        }
        const wchar_t* close = std::wcschr(p, L'}');
        if (close == nullptr)
            return false;
        double value = 0.0;
        if (readValue(std::wstring(p + 1, close).c_str(), channel, value) != ValueNumber)
            return false;
        // Fixed notation (the formula grammar has no exponents); a double
        // needs at most 309 integer digits.
        wchar_t literal[400];
        // The parentheses keep a negative value's sign apart from the operator before it. The
        // longest result has 309 digits, a sign, a point, 17 decimals and two parentheses: 330
        // characters, which fit with the terminator.
        std::swprintf(literal, sizeof(literal) / sizeof(literal[0]), L"(%.17f)", value);
        text += literal;
        p = close;
    }
    return true;
}

// The reference options are set once, on creation; a reused evaluator is just reset before it gets
// the new text.
void XCSupportVariablesRelay::prepareEvaluator(std::unique_ptr<XCEvaluator>& evaluator,
                                               const std::wstring& text) {
    if (!evaluator) {
        evaluator.reset(new XCEvaluator());
        evaluator->setAllowQualifiedReferences(false);
        evaluator->getPolaca().setColonReferences(false);
    } else {
        resetEvaluator(*evaluator);
    }
    evaluator->setExpression(XCWString(text.c_str()));
}

bool XCSupportVariablesRelay::testExpression(std::unique_ptr<XCEvaluator>& evaluator, const wchar_t* pattern,
                                             int channel) {
    std::wstring text;
    if (!expandPattern(pattern, channel, text))
        return false;
    prepareEvaluator(evaluator, text);
    // A result of 1 is wanted here but 0 in evaluateNumber, so no expression passes both: this
    // method takes conditions, the other numbers.
    if (evaluator->compile() != 1)
        return false;
    double result = 0.0;
    int kind = -1;
    return evaluator->getPolaca().evaluateDouble(result, kind) == 0 && kind == 1 && result == 1.0;
}

int XCSupportVariablesRelay::evaluateNumber(const wchar_t* pattern, int channel, double& value) {
    std::wstring text;
    if (!expandPattern(pattern, channel, text))
        return kNoValue;
    std::unique_ptr<XCEvaluator> evaluator;
    prepareEvaluator(evaluator, text);
    if (evaluator->compile() != 0)
        return kNotNumeric;
    int kind = -1;
    const int error = evaluator->getPolaca().evaluateDouble(value, kind);
    // An infinite or NaN result counts as no value although the evaluator reported no error; value
    // has been overwritten by then.
    return error == 0 && !std::isfinite(value) ? kNoValue : error;
}

// The driver goes to the hook unchecked, so attach must have succeeded. A model without the hook
// gets false, and ST 2 then falls through to the later tests of ledState and infoState.
bool XCSupportVariablesRelay::reconnectionSteps(int channel) const {
    return model.reconnectionSteps != nullptr && model.reconnectionSteps(driver, channel);
}

// Without lamp codes the argument counts from 0, so index 0 reads DO1 and AELD1. With them it is
// the channel number itself: ST3 at 3 gives 1 for channel 3 while RFC3 is 0, and 0 once RFC3 is 4.
int XCSupportVariablesRelay::isDetected(int channel) {
    std::unique_ptr<XCEvaluator> evaluator;
    if (!model.ledAndInfo)
        return testExpression(evaluator, L"{DO}==1&&{AELD}>0.0", channel + 1) ? 1 : 0;
    return testExpression(evaluator, L"{ST}==2||({ST}==3&&{RFC}==0)", channel) ? 1 : 0;
}

int XCSupportVariablesRelay::ledState(int channel) {
    std::unique_ptr<XCEvaluator> evaluator;
    if (testExpression(evaluator, L"({ST}==0||{ST}==1)&&{DO}==0", channel))
        return 1;
    if (testExpression(evaluator, L"({ST}==0||{ST}==1)&&{DO}==1", channel))
        return 2;
    // Must come before the test for 2 or 3, which would otherwise claim this case: ST 2 gives 4
    // with reconnection steps and 3 without.
    if (reconnectionSteps(channel) && testExpression(evaluator, L"{ST}==2", channel))
        return 4;
    if (testExpression(evaluator, L"{ST}==2||{ST}==3", channel))
        return 3;
    // Reached for other states and also when ST cannot be read, so unknown and unreadable look the
    // same to the widget.
    return 0;
}

// The first match wins: with ST 2 and RFC 5 the code is 2 on a channel with reconnection steps and
// 3 without. ST 3 with RFC 0 gives 0, a case in which isDetected gives 1 and the current is shown.
int XCSupportVariablesRelay::infoState(int channel) {
    std::unique_ptr<XCEvaluator> evaluator;
    if (testExpression(evaluator, L"({ST}==0||{ST}==1)&&{DO}==1", channel))
        return 1;
    if (reconnectionSteps(channel) && testExpression(evaluator, L"{ST}==2", channel))
        return 2;
    if (testExpression(evaluator, L"({ST}==2||{ST}==3)&&{RFC}!=0", channel))
        return 3;
    return 0;
}

int XCSupportVariablesRelay::writeDeviceState(XCDriver* relay, XCString& out) {
    // Null metrics drop those of an earlier attach, so a view that still has images to size must
    // attach again.
    if (!attach(relay, nullptr))
        return 0;
    out = XCString();
    XCString utf8, name;
    wideToUtf8(utf8, driver->getName());
    // Escaped once here, because appendStateVariable pastes the name into the XML as it is.
    escapeXmlUtf8(name, utf8);
    const std::string device(name.data(), static_cast<size_t>(name.length()));
    std::string text;
    appendDeviceState(text, device);
    out = XCString(text.c_str());
    return 1;
}

void XCSupportVariablesRelay::appendStateVariable(std::string& text, const std::string& device,
                                                  const std::string& variable, const std::string& fragment) {
    text += "<variable><id>" + device + "." + variable + "</id>" + fragment + "</variable>";
}

std::string XCSupportVariablesRelay::valueFragment(const std::string& number) {
    return "<text><textValue><value>" + number + "</value></textValue></text>";
}

void XCSupportVariablesRelay::appendDeviceState(std::string& text, const std::string& device) {
    auto element = [&](const char* variable, int channel, int value) {
        appendStateVariable(text, device, variable + std::to_string(channel),
                            valueFragment(std::to_string(value)));
    };
    for (int n = 1; n <= model.channels; ++n) {
        if (!model.ledAndInfo) {
            // n - 1 undoes the shift inside isDetected: ShowDetectedVar1 comes from isDetected(0),
            // which reads DO1.
            element("ShowDetectedVar", n, isDetected(n - 1));
        } else if (model.channelType != nullptr && model.channelType(driver, n) == 0) {
            // A disabled channel still gets its three variables, so that widgets bound to them
            // find a 0; its relay variables are not read.
            element("LedVar", n, 0);
            element("InfoVar", n, 0);
            element("ShowDetectedVar", n, 0);
        } else {
            element("LedVar", n, ledState(n));
            element("InfoVar", n, infoState(n));
            element("ShowDetectedVar", n, isDetected(n));
        }
    }
}

// Without a driver the device part is empty and the result starts with the dot.
XCWString XCSupportVariablesRelay::reference(const wchar_t* name, int channel) const {
    XCWString out(driver != nullptr ? driver->getName() : XCWString());
    out += L".";
    out += name;
    if (channel >= 0)
        out += XCWString(std::to_wstring(channel).c_str());
    return out;
}

int XCSupportVariablesRelay::addDetectedCondition(int channel, XCDriverControlValue* widget) {
    // The index is shifted to match appendDeviceState: without lamp codes, index 0 binds to
    // ShowDetectedVar1.
    if (widget != nullptr)
        widget->addCondition(reference(L"ShowDetectedVar", model.ledAndInfo ? channel : channel + 1).data(),
                             1.0, 1.0);
    return 1;
}

int XCSupportVariablesRelay::addLedConditions(int channel, XCDriverControlCondition* widget) {
    if (widget == nullptr)
        return 1;
    const XCWString id = reference(L"LedVar", channel);
    auto image = [&](XCDriverControlCondition::SCondition* condition, int index) {
        widget->addConditionImage(condition, imageIds[index].data(), nullptr, XCDriverControlFont::Center,
                                  XCDriverControlFont::Center, true, true);
    };
    // Codes 1 to 3 equal the indexes of their images: on, on with alarm, off. The ids are read at
    // this moment, which is why the images must be written beforehand.
    const int onCode[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        XCDriverControlCondition::SCondition* condition =
            widget->addCondition(id.data(), onCode[i], onCode[i]);
        if (condition != nullptr)
            image(condition, onCode[i]);
    }
    XCDriverControlCondition::SCondition* reconnecting = widget->addCondition(id.data(), 4.0, 4.0);
    if (reconnecting != nullptr) {
        // Code 4 puts two images on one condition, off and then grayed.
        image(reconnecting, 3);
        image(reconnecting, 0);
    }
    // The grayed image covers what no condition matches, such as code 0.
    image(widget->getDefaultCondition(), 0);
    return 1;
}

int XCSupportVariablesRelay::addInfoConditions(int channel, XCDriverControlCondition* widget) {
    if (widget == nullptr)
        return 1;
    const XCWString id = reference(L"InfoVar", channel);
    // Row code - 1 holds the text id and the tooltip id, so code 2 takes 32288 and 32298. Code 0
    // has no row and gets no condition.
    const int texts[3][2] = {{335, 32297}, {32288, 32298}, {32287, 32299}};
    for (int code = 1; code <= 3; ++code) {
        XCDriverControlCondition::SCondition* condition = widget->addCondition(id.data(), code, code);
        if (condition == nullptr)
            continue;
        std::vector<XCWString> strings{supportTextId(texts[code - 1][0])};
        XCDriverControlCondition::SDisplay* display = widget->addConditionTextFromStrings(
            condition, strings, L"MS sans serif", 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
            XCDriverControlFont::Center, 0, 60);
        if (display != nullptr)
            widget->addDisplayTooltip(display, supportTextId(texts[code - 1][1]).data());
    }
    return 1;
}

// Each call appends new elements and replaces the ids, so conditions must be built after the last
// call. An image that cannot be loaded is skipped and keeps its former id, which is empty at
// first.
int XCSupportVariablesRelay::writeStatusImages(XmlNode* parent) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    for (int index = 0; index < 4; ++index) {
        XCString base64;
        if (parent == nullptr || hooks == nullptr ||
            !hooks->loadImageAsBase64(base64, XCWString(model.images[index])))
            continue;
        XCGuid guid;
        guid.generate();
        wchar_t text[256];
        // The buffer size is passed in characters, not bytes.
        guid.toTextW(text, sizeof(text) / sizeof(text[0]));
        imageIds[index] = XCWString(text);
        XmlNode* image = parent->addChild(L"image");
        image->setChildText(L"imageId", imageIds[index]);
        // Base64 text is ASCII: widened character by character.
        XCWString wide;
        utf8ToWide(wide, base64);
        image->setChildText(L"image64", wide);
        // Sizes need the view's metrics; an object attached without them
        // (the device-state answer) has no image cell to size.
        if (metrics != nullptr) {
            const int width = metrics->pixelsToMillimetres(model.imagePixels + 2).cx;
            const int height = metrics->pixelsToMillimetres(model.imagePixels + 2).cy;
            // Sizes are negative, so the smaller number is the larger size: a 40-pixel image is
            // measured as 42 pixels, and the cell takes that size only if it lies further below
            // zero.
            if (width < imageWidth)
                imageWidth = width;
            if (height < imageHeight)
                imageHeight = height;
        }
    }
    return 1;
}
