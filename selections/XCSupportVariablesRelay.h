#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverControlCondition;
class XCDriverControlValue;
class XCDriverLayoutMetrics;
class XCEvaluator;
class XmlNode;

// What tells the relay models apart in their support variables.
struct RelaySupportModel {
    // The status images in the order grayed, on, on with alarm, off, and
    // their size in pixels (square).
    const wchar_t* images[4];
    int imagePixels;
    // Channels 1..channels.
    int channels;
    // LedVar and InfoVar per channel (TITO, BAGIK); without them only
    // ShowDetectedVar, computed from the output and the detected current
    // (RALON), whose channels the callers count from 0.
    bool ledAndInfo;
    // The driver is of the model.
    bool (*accepts)(XCDriver* driver);
    // The configured type of channel n (0 disabled); null when every
    // channel is used.
    int (*channelType)(XCDriver* driver, int channel);
    // The reconnection steps of ledState and infoState apply to channel n.
    bool (*reconnectionSteps)(XCDriver* driver, int channel);
};

// The support variables of a protection relay: per channel, whether the
// detected leakage current means something (ShowDetectedVar), the status
// image code (LedVar) and the status text code (InfoVar), computed on
// request from the relay's own variables STn, DOn, AELDn and RFCn by
// formula expressions, written into the device-state answer and bound by
// the relay views' widgets.
//
// The expressions are compiled and evaluated by XCEvaluator; the relay's
// variables are bound by reference through the driver (its variable
// handles), and only their values enter the expression text, so no device
// name reaches a formula. A variable that is missing or holds no number, a
// syntax error or any result but true makes an expression false.
//
// One object per request (the device-state callback) or per view creator;
// it takes no lock of its own.
class XCSupportVariablesRelay {
public:
    explicit XCSupportVariablesRelay(const RelaySupportModel& model);
    virtual ~XCSupportVariablesRelay();
    XCSupportVariablesRelay(const XCSupportVariablesRelay&) = delete;
    XCSupportVariablesRelay& operator=(const XCSupportVariablesRelay&) = delete;

    // 0 for a null driver or one of another model; else stores both and,
    // with metrics, sets both image sizes to the font height in the
    // millimetre encoding. 1.
    int attach(XCDriver* driver, XCDriverLayoutMetrics* metrics);
    // Empties out and writes the "variable" elements of every channel
    // (RALON: ShowDetectedVar1..4; TITO, BAGIK: LedVar, InfoVar and
    // ShowDetectedVar of channels 1..8, all 0 for a disabled channel). The
    // device name is escaped. 0, out unchanged, for a driver of another
    // model.
    int writeDeviceState(XCDriver* driver, XCString& out);

    // 1 when the channel's detected current is to be shown (RALON: the
    // channel index 0..3; TITO, BAGIK: the channel number 1..8).
    int isDetected(int channel);
    // The status image code 0..4 and the status text code 0..3 of the
    // channel number (TITO, BAGIK).
    int ledState(int channel);
    int infoState(int channel);

    // View operations (1): the value widget shows when ShowDetectedVar is
    // 1 (RALON: channel index); the condition widget shows the status
    // image of LedVar (writeStatusImages first) or the status text of
    // InfoVar.
    int addDetectedCondition(int channel, XCDriverControlValue* widget);
    int addLedConditions(int channel, XCDriverControlCondition* widget);
    int addInfoConditions(int channel, XCDriverControlCondition* widget);
    // One "image" element per status image found, each under a fresh id;
    // the image cell grows to the largest image (only with the metrics of
    // attach).
    int writeStatusImages(XmlNode* parent);

    // Prepares a used evaluator for the next expression.
    void resetEvaluator(XCEvaluator& evaluator);

    const XCWString& getImageId(int index) const { return imageIds[index & 3]; }
    int getImageWidth() const { return imageWidth; }
    int getImageHeight() const { return imageHeight; }

protected:
    // The "variable" elements of the device-state answer after the device
    // name (escaped); the base writes the per-channel codes above.
    virtual void appendDeviceState(std::string& text, const std::string& device);
    // "<variable><id>device.variable</id>fragment</variable>".
    static void appendStateVariable(std::string& text, const std::string& device, const std::string& variable,
                                    const std::string& fragment);
    // "<text><textValue><value>number</value></textValue></text>".
    static std::string valueFragment(const std::string& number);
    // The value of the relay's variable "<name><channel>" (a '#' in the
    // name stands for the channel number; a channel below 0 adds none).
    enum ValueState { ValueMissing, ValueEmpty, ValueNumber };
    ValueState readValue(const wchar_t* name, int channel, double& value) const;
    // One expression test of a call: pattern holds {ST}, {DO}, {AELD} and
    // {RFC} for the channel's variables (named as readValue names them; a
    // channel below 0: the device's own, unnumbered variables). The
    // evaluator is made for the first expression of a call and reset for
    // each further one.
    bool testExpression(std::unique_ptr<XCEvaluator>& evaluator, const wchar_t* pattern, int channel);
    // A numeric expression of the same form: 0 with the value; kNoValue
    // when a variable is missing or holds no number; kNotNumeric when the
    // expression is not a numeric one; else the evaluator's error code.
    enum : int { kNoValue = 62, kNotNumeric = -1 };
    int evaluateNumber(const wchar_t* pattern, int channel, double& value);
    // The reference "<device>.<name><n>" (no number for n below 0).
    XCWString reference(const wchar_t* name, int channel) const;
    bool reconnectionSteps(int channel) const;
    // The pattern with every {NAME} replaced by the value of the channel's
    // variable; false when one holds no number.
    bool expandPattern(const wchar_t* pattern, int channel, std::wstring& text) const;
    void prepareEvaluator(std::unique_ptr<XCEvaluator>& evaluator, const std::wstring& text);

    const RelaySupportModel& model;
    XCDriver* driver;
    XCWString imageIds[4];
    int32_t imageWidth;
    int32_t imageHeight;
    XCDriverLayoutMetrics* metrics;
};
