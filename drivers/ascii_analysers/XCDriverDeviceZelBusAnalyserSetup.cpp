// The set-up requests of the MOROD and DILIS analysers over ZelBus: the
// "deviceCfg" document read and written, the maximum-demand reset and the
// speed and station change.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "drivers/ascii_analysers/MorodVariableTable.h"
#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"
#include "drivers/framework/XCDriverConnection.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace M = MorodCodes;

namespace {

// Requests may run without a progress object, so the null check here spares each caller its own.
void zelProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// `count` characters of the answer text from `at` (position at + 3 of the
// answer); empty when the answer is shorter.
XCWString zelField(const XCString& text, int at, int count) {
    // The length is checked before any indexing, so a short answer gives an empty field rather
    // than a read past the end of the text.
    if (static_cast<int>(text.length()) < at + count)
        return XCWString(L"");
    XCWString out;
    for (int i = at; i < at + count; ++i) {
        // The step through unsigned char keeps bytes above 127 from turning into negative values
        // when they are widened to wchar_t.
        const wchar_t c[2] = {static_cast<wchar_t>(static_cast<unsigned char>(text.data()[i])), 0};
        out.append(c);
    }
    return out;
}

// Reads the same kind of field as zelField, but as a decimal number. A field beyond the end of the
// answer and one without leading digits both give 0, so callers can't tell them from a real zero.
long zelFieldValue(const XCString& text, int at, int count) {
    if (static_cast<int>(text.length()) < at + count)
        return 0;
    // The field is copied into its own string because strtol would otherwise run on into the
    // digits of the next field: in "1520" the first two characters must read as 15, not 1520.
    return std::strtol(std::string(text.data() + at, static_cast<size_t>(count)).c_str(), nullptr, 10);
}

// A number of the document: the element's decimal text, 0 when it is
// missing or empty; false for any other text.
bool zelDocumentNumber(const XmlNode* root, const wchar_t* path, long& out) {
    out = 0;
    const XmlNode* node = root ? root->findNode(path) : nullptr;
    if (!node)
        return true;
    const XCString text = node->getTextUtf8();
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    if (!*begin)
        return true;
    // strtol reports overflow only through errno, so it is cleared first and tested below.
    // Trailing spaces are allowed: "12 " gives 12, while "12a" and "abc" give false.
    errno = 0;
    char* end = nullptr;
    out = std::strtol(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    return errno == 0 && end && end != begin && !*end;
}

// Whether the number, zero-padded, fills no more than its fixed-width
// field: a wider one would shift every field after it.
bool zelFits(long value, int width) {
    char field[32];
    // snprintf returns the full length the text needs, sign included. With width 2, 7 becomes "07"
    // and fits, 100 needs three characters and does not; with width 3, -5 becomes "-05" and fits.
    return std::snprintf(field, sizeof field, "%0*ld", width, value) == width;
}

} // namespace

int XCDriverDeviceZelBusAnalyser::deviceRequest(XCDriverConnection* line, int type,
                                                XCHttpTaskProgress* progress, XmlDocument* document) {
    // The base class answers first. Only when it reports the request as unsupported, and the type
    // is one of the three handled here, does the ZelBus path run; any other base result goes back
    // unchanged.
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 4))
        return base;
    if (isModbusTcp(line))
        return REQUEST_LINE_UNUSABLE;
    if (type == 2) {
        // A document the device cannot take fails before anything is sent.
        std::vector<WriteCommand> commands;
        // The commands built here serve only as a check and are dropped; writeSetup builds its own
        // list, since it can also be called directly. Checking first means a bad document never
        // takes the device out of Modbus.
        const int built = buildWriteCommands(document, commands);
        if (built != REQUEST_DONE)
            return built;
    }
    // Passing false keeps the device in ZelBus for the exchanges below. From here on, each way out
    // must call switchToModbus, including the failed identity check, which may already have
    // switched the protocol.
    const int identity = checkIdentity(line, false);
    if (identity != REQUEST_DONE) {
        switchToModbus(line);
        return identity;
    }
    int result = REQUEST_NO_ANSWER;
    switch (type) {
    case 1:
        result = readSetup(line, progress, document);
        break;
    case 2:
        result = writeSetup(line, progress, document);
        break;
    default:
        result = resetMaxDemand(line);
        break;
    }
    // Back to Modbus once the ZelBus exchanges are over: the next poll step
    // reads at once.
    switchToModbus(line);
    return result;
}

// ------------------------------------------------------------------- read

int XCDriverDeviceZelBusAnalyser::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    // maxErrors sets the number of whole read attempts; zero or a negative setting still gives
    // one.
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Each attempt starts from an empty document, so a retried read
        // holds each alarm and analog output once.
        document->clear();
        XmlNode* root = document->createRoot(L"deviceCfg");
        root->addChild(L"information");
        root->addChild(L"transformationRelation");
        root->addChild(L"maxDemand");
        root->addChild(L"energyCounters");
        if (readSetupAttempt(line, progress, root))
            return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

// Runs the commands in a fixed order, because later steps depend on earlier answers: "VER" decides
// whether counters have negative parts, and "TAR" gives the card that decides which alarm, analog
// and energy commands are sent. The first failed command ends the attempt, and readSetup then
// starts over with an empty document.
bool XCDriverDeviceZelBusAnalyser::readSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                    XmlNode* root) {
    XmlNode* info = root->findNode(L"information");
    XmlNode* ratio = root->findNode(L"transformationRelation");
    XmlNode* demand = root->findNode(L"maxDemand");
    XmlNode* energy = root->findNode(L"energyCounters");

    zelProgress(progress, 0);
    XCString text;
    if (!zelCommand(line, "VER", 10, false, &text))
        return false;
    const int row = decodeVariant(text.data());
    // decodeVariant gives 255 for an unknown text, so the row is checked against the table before
    // it is used as an index. With v null the model stays "UNKNOWN" and the feature flags are
    // written as not set.
    const ZelBusVariant* v = row >= 0 && row < model.variantCount ? &model.variants[row] : nullptr;
    XCWString modelText(L"UNKNOWN");
    if (v && model.modelAsCode) {
        // The loop has no break: if several codes share this row, the last one in the table is the
        // text shown.
        for (int i = 0; i < model.codeCount; ++i)
            if (model.codes[i].row == row)
                modelText = zelField(XCString(model.codes[i].code), 0, 2);
    } else if (v) {
        modelText = XCWString(v->modelText);
    }
    const bool fourQuadrant = v && v->fourQuadrant;
    info->setChildText(L"model", modelText);
    info->setChildText(L"hasTHD", setupFlag(v && v->distortion));
    info->setChildText(L"hasNeutralCurrent", setupFlag(v && v->neutralCurrent));
    info->setChildText(L"hasFourQuadrant", setupFlag(fourQuadrant));
    info->setChildText(L"version", zelField(text, 0, 4));
    if (!model.cardNumbered) {
        const char input = text.length() > 2 ? text.data()[2] : 0;
        info->setChildText(L"voltageInput",
                           input == '0' ? L"500"
                                        : (input == '1' ? L"110" : (input == '3' ? L"300" : L"UNKNOWN")));
    }

    zelProgress(progress, 11.11);
    // Characters 3 and 4 of the answer are read by index below, so at least five are required
    // here.
    if (!zelCommand(line, "TAR", 11, false, &text) || text.length() < 5)
        return false;
    const ZelBusCard* card =
        model.cardNumbered ? findCard(static_cast<int>(zelFieldValue(text, 0, 4))) : findCard(text.data()[3]);
    info->setChildText(L"card", card ? card->text : L"NONE");
    if (model.cardNumbered) {
        info->setChildText(L"hasThreeTariff", setupFlag(card && card->tariffs == 3));
        info->setChildText(L"hasEnergy", setupFlag(card && card->tariffs > 0));
    }
    ratio->setChildText(L"scale", text.data()[4] == '0' ? L"LOW" : L"HIGH");

    zelProgress(progress, 22.22);
    if (!zelCommand(line, "RRT", 20, false, &text))
        return false;
    // The 14 characters hold three fields without separators: 6 for the primary voltage, 3 for the
    // secondary voltage and 5 for the primary current. "WRT" sends them back in the same order and
    // widths.
    ratio->setChildText(L"primaryVoltage", zelField(text, 0, 6));
    ratio->setChildText(L"secondaryVoltage", zelField(text, 6, 3));
    ratio->setChildText(L"primaryCurrent", zelField(text, 9, 5));

    zelProgress(progress, 33.33);
    if (!zelCommand(line, "RPE", 10, false, &text))
        return false;
    // The period comes first in the answer and the variable code second: "1520" is period 15 and
    // code 20.
    demand->setChildText(L"varCode", zelField(text, 2, 2));
    demand->setChildText(L"period", zelField(text, 0, 2));

    const unsigned alarmOutputs = card ? card->alarmOutputs : 0;
    if (alarmOutputs) {
        // The expected length counts 3 leading characters, the payload and 3 closing ones: two
        // alarm records of 25 characters make 3 + 50 + 3 = 56. The other read lengths follow the
        // same sum.
        if (!zelCommand(line, "RCA", 56, false, &text))
            return false;
        XmlNode* alarms = root->addChild(L"alarms");
        bool unset = false;
        for (int j = 0; j < 2; ++j) {
            if (!(alarmOutputs & (1u << j)))
                continue;
            // Each record sits at a place fixed by its output number, so an output the card lacks
            // is skipped without moving the next. Output 1 starts at 25: code at 25, max at 27,
            // min at 36, delay at 45.
            const int at = 25 * j;
            XmlNode* alarm = alarms->addChild(L"alarm");
            alarm->setChildInt(L"num", j);
            alarm->setChildText(L"varCode", zelField(text, at, 2));
            if (zelFieldValue(text, at, 2) != 0) {
                alarm->setChildText(L"max", zelField(text, at + 2, 9));
                alarm->setChildText(L"min", zelField(text, at + 11, 9));
                alarm->setChildText(L"delay", zelField(text, at + 20, 4));
            } else {
                // Code 0 means that this answer holds no alarm for the output; "RCC" is then
                // asked, once for both outputs.
                unset = true;
            }
        }
        if (unset) {
            XCString second;
            if (!zelCommand(line, "RCC", 28, false, &second))
                return false;
            for (int j = 0; j < 2; ++j) {
                // text still holds the "RCA" answer, which is why the "RCC" answer goes into its
                // own string. Only outputs with code 0 in the first answer are filled from the
                // second.
                if (!(alarmOutputs & (1u << j)) || zelFieldValue(text, 25 * j, 2) != 0)
                    continue;
                XmlNode* alarm = alarms->findNodeFormat(L"alarm?num=%d?", j);
                if (!alarm) {
                    alarm = alarms->addChild(L"alarm");
                    alarm->setChildInt(L"num", j);
                }
                // The node added in the first pass is reused, so its zero code is replaced here.
                // An "RCC" record has 11 characters, a code and a max, so these alarms get no min
                // or delay.
                alarm->setChildText(L"varCode", zelField(second, 11 * j, 2));
                alarm->setChildText(L"max", zelField(second, 11 * j + 2, 9));
            }
        }
    }

    zelProgress(progress, 44.44);
    const unsigned analogOutputs = card ? card->analogOutputs : 0;
    if (analogOutputs) {
        if (!zelCommand(line, "RDA", 32, false, &text))
            return false;
        XmlNode* outputs = root->addChild(L"analogOutputs");
        for (int i = 0; i < 2; ++i) {
            if (!(analogOutputs & (1u << i)))
                continue;
            // An analog record has 13 characters: type 2, variable code 2, zero 9. For output 1
            // they start at 13, 15 and 17.
            const int at = 13 * i;
            XmlNode* output = outputs->addChild(L"analogOutput");
            output->setChildInt(L"num", i);
            output->setChildText(L"type", zelFieldValue(text, at, 2) != 0 ? L"4-20" : L"0-20");
            output->setChildText(L"varCode", zelField(text, at + 2, 2));
            output->setChildText(L"zero", zelField(text, at + 4, 9));
        }
        // The full scales come from a separate command, 9 characters per output, and are joined to
        // the nodes created above by their num.
        if (!zelCommand(line, "RFE", 24, false, &text))
            return false;
        for (int i = 0; i < 2; ++i)
            if (analogOutputs & (1u << i))
                if (XmlNode* output = outputs->findNodeFormat(L"analogOutput?num=%d?", i))
                    output->setChildText(L"fullScale", zelField(text, 9 * i, 9));
    }

    zelProgress(progress, 55.56);
    // Only models with numbered cards write hasEnergy, so the test is limited to them; without
    // that limit the other models would stop here and never read their counters.
    if (model.cardNumbered && !setupIsTrue(info, L"hasEnergy")) {
        zelProgress(progress, 100);
        return true;
    }
    energy->clear();
    energy->setName(L"energyCounters");
    const bool threeTariffs = !model.cardNumbered || (card && card->tariffs == 3);
    const int tariffs = threeTariffs ? 3 : 1;
    // With four quadrants each tariff takes 18 characters, the positive counter followed by the
    // negative one. Tariff 1 then has its positive value at 18 and its negative value at 27.
    const int size = fourQuadrant ? 18 : 9;
    struct {
        const char* threeTariffCommand;
        const char* oneTariffCommand;
        const wchar_t* positive;
        const wchar_t* negative;
        double progressAfter;
    } const kinds[3] = {{"RWHX3", "RWHX0", L"active", L"activeNegative", 66.67},
                        {"RLHX3", "RLHX0", L"inductive", L"inductiveNegative", 77.78},
                        {"RCHX3", "RCHX0", L"capacitive", L"capacitiveNegative", 88.89}};
    for (const auto& kind : kinds) {
        const char* command = threeTariffs ? kind.threeTariffCommand : kind.oneTariffCommand;
        // Three tariffs with four quadrants give 3 + 3 * 18 + 3 = 60 characters; one tariff
        // without them gives 3 + 9 + 3 = 15.
        const int length = 3 + tariffs * size + 3;
        if (!zelCommand(line, command, length, false, &text))
            return false;
        for (int t = 0; t < tariffs; ++t) {
            // The first energy kind creates the node of each tariff; the two later kinds find it
            // by its tariff number and add their values to it.
            XmlNode* counter = energy->findNodeFormat(L"energyCounter?tariff=%d?", t);
            if (!counter) {
                counter = energy->addChild(L"energyCounter");
                counter->setChildInt(L"tariff", t);
            }
            counter->setChildText(kind.positive, zelField(text, t * size, 9));
            if (fourQuadrant)
                counter->setChildText(kind.negative, zelField(text, t * size + 9, 9));
        }
        zelProgress(progress, kind.progressAfter);
    }
    return true;
}

// ------------------------------------------------------------------ write

int XCDriverDeviceZelBusAnalyser::buildWriteCommands(const XmlDocument* document,
                                                     std::vector<WriteCommand>& commands) const {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    bool numbers = true;
    auto number = [&](const XmlNode* node, const wchar_t* path) {
        long value = 0;
        // The parse stands before "&& numbers" so that it still runs after an earlier bad number.
        // One bad text leaves the flag false for good, and the last line of the method turns that
        // into REQUEST_BAD_DOCUMENT.
        numbers = zelDocumentNumber(node, path, value) && numbers;
        return value;
    };
    // One buffer serves all commands, as add copies it into the list at once. The longest text,
    // nine counters after a five-character name, takes 5 + 81 = 86 characters.
    char text[128];
    auto add = [&](double progress) { commands.push_back({XCString(text), progress}); };

    if (setupIsTrue(root, L"transformationRelation/changed")) {
        const long primary = number(root, L"transformationRelation/primaryVoltage");
        const long secondary = number(root, L"transformationRelation/secondaryVoltage");
        const long current = number(root, L"transformationRelation/primaryCurrent");
        if (!zelFits(primary, 6) || !zelFits(secondary, 3) || !zelFits(current, 5))
            return REQUEST_BAD_DOCUMENT;
        // Primary 20000, secondary 110 and current 200 give "WRT02000011000200". The casts to int
        // lose nothing, because zelFits has already limited the digits.
        std::snprintf(text, sizeof text, "WRT%06d%03d%05d", static_cast<int>(primary),
                      static_cast<int>(secondary), static_cast<int>(current));
        add(0);
    }
    const long period = number(root, L"maxDemand/period");
    const long varCode = number(root, L"maxDemand/varCode");
    if (!zelFits(period, 2) || !zelFits(varCode, 2))
        return REQUEST_BAD_DOCUMENT;
    // This command has no "changed" condition, so it is part of each write; a document without
    // these elements sends "WPE0000".
    std::snprintf(text, sizeof text, "WPE%02d%02d", static_cast<int>(period), static_cast<int>(varCode));
    add(20);
    for (int n = 0; n < 2; ++n) {
        const XmlNode* alarm = const_cast<XmlNode*>(root)->findNodeFormat(L"alarms/alarm?num=%d?", n);
        if (!alarm)
            continue;
        const long code = number(alarm, L"varCode");
        const long max = number(alarm, L"max");
        const long min = number(alarm, L"min");
        const long delay = number(alarm, L"delay");
        if (!zelFits(code, 2) || !zelFits(max, 9))
            return REQUEST_BAD_DOCUMENT;
        // Codes 32 to 52, apart from 35, 42 and 49, take the short form with only a max. Alarm 0
        // with code 33 and max 500 gives "WCC0133000000500": the document counts alarms from 0,
        // the command from 1. The widths of min and delay are not checked here because they are
        // not sent.
        if (code >= 32 && code <= 52 && code != 35 && code != 42 && code != 49) {
            std::snprintf(text, sizeof text, "WCC%02d%02d%09ld", n + 1, static_cast<int>(code), max);
        } else {
            if (!zelFits(min, 9) || !zelFits(delay, 4))
                return REQUEST_BAD_DOCUMENT;
            std::snprintf(text, sizeof text, "WCA%02d%02d%09ld%09ld%04d", n + 1, static_cast<int>(code), max,
                          min, static_cast<int>(delay));
        }
        add(40);
    }
    for (int n = 0; n < model.analogOutputsWritten; ++n) {
        const XmlNode* output =
            const_cast<XmlNode*>(root)->findNodeFormat(L"analogOutputs/analogOutput?num=%d?", n);
        if (!output)
            continue;
        XCWString type;
        output->getChildText(type, L"type", L"");
        const long code = number(output, L"varCode");
        const long zero = number(output, L"zero");
        const long fullScale = number(output, L"fullScale");
        if (!zelFits(code, 2) || !zelFits(zero, 9) || !zelFits(fullScale, 9))
            return REQUEST_BAD_DOCUMENT;
        // Only the exact text "0-20" sends type 0; any other text, or none, sends 1.
        std::snprintf(text, sizeof text, "WDA%02d%02d%02d%09ld%09ld", n + 1, type.equals(L"0-20") ? 0 : 1,
                      static_cast<int>(code), zero, fullScale);
        add(60);
    }
    if (setupIsTrue(root, L"energyCounters/changed")) {
        XCWString cardText;
        root->getChildText(cardText, L"information/card", L"");
        // The card is taken from the document, not from what identification found. On a numbered
        // model, a text that matches no card leads to the one-tariff commands.
        const ZelBusCard* card = model.cardNumbered ? findCardByText(cardText) : nullptr;
        const bool threeTariffs = !model.cardNumbered || (card && card->tariffs == 3);
        const bool fourQuadrant = setupIsTrue(root, L"information/hasFourQuadrant");
        const int tariffs = threeTariffs ? 3 : 1;
        const XmlNode* counters[3] = {nullptr, nullptr, nullptr};
        for (int t = 0; t < tariffs; ++t) {
            counters[t] =
                const_cast<XmlNode*>(root)->findNodeFormat(L"energyCounters/energyCounter?tariff=%d?", t);
            // An empty number inside a counter counts as 0, but a counter that is missing
            // altogether stops the build, since its values would otherwise go out as zeros.
            if (!counters[t])
                return REQUEST_NO_ANSWER;
        }
        static const wchar_t* const names[2][3] = {
            {L"active", L"inductive", L"capacitive"},
            {L"activeNegative", L"inductiveNegative", L"capacitiveNegative"}};
        for (int negative = 0; negative < (fourQuadrant ? 2 : 1); ++negative) {
            long v[9] = {0};
            for (int t = 0; t < tariffs; ++t)
                for (int k = 0; k < 3; ++k) {
                    // Values are grouped by tariff, then by kind: the inductive counter of tariff
                    // 1 is v[3 * 1 + 1] = v[4]. The second pass, for four quadrants, sends the
                    // negative counters under the name with a small "e".
                    v[3 * t + k] = number(counters[t], names[negative][k]);
                    if (!zelFits(v[3 * t + k], 9))
                        return REQUEST_BAD_DOCUMENT;
                }
            if (threeTariffs)
                std::snprintf(text, sizeof text,
                              negative ? "WCeX3%09ld%09ld%09ld%09ld%09ld%09ld%09ld%09ld%09ld"
                                       : "WCEX3%09ld%09ld%09ld%09ld%09ld%09ld%09ld%09ld%09ld",
                              v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
            else
                std::snprintf(text, sizeof text, negative ? "WCe%09ld%09ld%09ld" : "WCE%09ld%09ld%09ld", v[0],
                              v[1], v[2]);
            add(80);
        }
    }
    return numbers ? REQUEST_DONE : REQUEST_BAD_DOCUMENT;
}

int XCDriverDeviceZelBusAnalyser::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    std::vector<WriteCommand> commands;
    const int built = buildWriteCommands(document, commands);
    if (built != REQUEST_DONE)
        return built;
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    bool written = false;
    for (int attempt = 0; attempt < attempts && !written; ++attempt) {
        written = true;
        // A failed command ends this pass and the next attempt starts again at the first one, so
        // commands already accepted are sent again with the same text. The progress shown can
        // therefore fall back.
        for (const WriteCommand& c : commands) {
            zelProgress(progress, c.progress);
            if (!zelCommand(line, c.text.data(), 9, true)) {
                written = false;
                break;
            }
        }
    }
    if (!written)
        return REQUEST_NO_ANSWER;
    zelProgress(progress, 100);
    // New transformer ratios change the scale of the measured values, so the variables are reset
    // and don't mix old and new readings.
    if (setupIsTrue(document->getRoot(), L"transformationRelation/changed"))
        resetAllVariables();
    applyMaxDemandCode(document->getRoot());
    markChanged();
    return REQUEST_DONE;
}

void XCDriverDeviceZelBusAnalyser::applyMaxDemandCode(const XmlNode* document) {
    if (needsIdentification() || !document)
        return;
    long code = 0;
    zelDocumentNumber(document, L"maxDemand/varCode", code);
    // Code 20 selects 11, code 26 selects 45, and any other code, including a missing one, selects
    // 12. The value is set before takeDemandFormat runs, and that call is made only while
    // driverMutex is held.
    mdStdCode = code == 20 ? 11 : (code == 26 ? 45 : 12);
    CSyncLock values(&driverMutex);
    if (lockOrReport(values, L"variable"))
        takeDemandFormat();
}

// ------------------------------------------------------- demand, speed

int XCDriverDeviceZelBusAnalyser::resetMaxDemand(XCDriverConnection* line) {
    // Passing false leaves the device in ZelBus; deviceRequest switches it back after this method
    // returns. The variables are reset only once the device has accepted the command.
    if (!sendMaxDemandReset(line, false))
        return REQUEST_NO_ANSWER;
    for (uint32_t t = 0; t < 3; ++t) {
        resetVariable(makeHandle(M::MDIT1 + t));
        resetVariable(makeHandle(M::MDMXT1 + t));
    }
    return REQUEST_DONE;
}

int XCDriverDeviceZelBusAnalyser::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    if (!line || isModbusTcp(line))
        return 0;
    // "VER" tests whether the device already answers in ZelBus; the switch is tried only when it
    // does not. Past this point each return is preceded by switchToModbus.
    if (!zelCommand(line, "VER", 10, false) && !switchToZelBus(line))
        return 0;
    const char* target = nullptr;
    switch (speedCode) {
    case 0:
        break;
    case 11:
        target = "2400";
        break;
    case 12:
        target = "4800";
        break;
    case 13:
        target = "9600";
        break;
    case 14:
        // The speed field has four characters, so 19200 is sent as "1920". Speed code 0 leaves
        // target null, which keeps the present speed.
        target = "1920";
        break;
    default:
        switchToModbus(line);
        return 0;
    }
    XCString answer;
    bool read = false;
    for (int i = 0; i < 3 && !read; ++i)
        read = zelCommand(line, "RRS", 19, false, &answer);
    if (!read) {
        switchToModbus(line);
        return 0;
    }
    // The answer has the layout of the write below: station 2 characters, then 3 more, then the
    // speed at 5 to 8. A shorter answer gives an empty speed.
    const std::string current = answer.length() >= 9 ? std::string(answer.data() + 5, 4) : std::string();
    std::string speed = target ? target : current;
    // With no new station and the same speed nothing is written. A given station is written even
    // when it equals the present one.
    if (newStation < 1 && speed == current) {
        switchToModbus(line);
        return 1;
    }
    // A speed read from the device that is not one of the four known texts, or is empty, is
    // replaced by "1920" so that the field keeps its width.
    if (speed != "1920" && speed != "9600" && speed != "4800" && speed != "2400")
        speed = "1920";
    const int station = newStation >= 1 ? newStation : stationNumber;
    char command[64];
    // The station field has two digits, so 100 and above are refused. Station 5 at 9600 gives
    // "WRS0508196009600".
    if (station > 99 ||
        std::snprintf(command, sizeof command, "WRS%02d081%s9600", station, speed.c_str()) < 0) {
        switchToModbus(line);
        return 0;
    }
    bool taken = false;
    // An answer alone is not enough: its text must begin with "AC", in either case, for the change
    // to count as accepted.
    for (int i = 0; i < 3 && !taken; ++i)
        taken = zelCommand(line, command, 9, false, &answer) && answer.length() >= 2 &&
                strncasecmp(answer.data(), "AC", 2) == 0;
    if (!taken) {
        switchToModbus(line);
        return 0;
    }
    // The results of both "INI" commands are ignored; the return value rests on the "AC" answer
    // alone.
    zelCommand(line, "INI", 1, false);
    zelCommand(line, "INI", 1, false);
    switchToModbus(line);
    return 1;
}
