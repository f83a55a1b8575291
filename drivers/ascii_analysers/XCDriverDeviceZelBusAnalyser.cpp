/*
 * Polls a three-phase analyser by Modbus and speaks the ASCII ZelBus protocol to the same device
 * for its identity and its maximum demand reset. On a serial line the device is in one protocol at
 * a time, so each ZelBus exchange is framed by a switch over and a switch back, while over Modbus
 * TCP the switches are refused and the configured texts stand in for the ZelBus answers.
 * Identification picks a variant, a card and a demand quantity, and these decide which codes are
 * enabled, how demand is scaled and whether the distortion block is read. The poll then decodes
 * three register blocks into variables. Demand peaks are kept beside the variables in mdPeak,
 * which the decoding fills and the store tick writes out or clears.
 */
#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"

#include <cstring>
#include <strings.h>

#include "drivers/ascii_analysers/MorodVariableTable.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/lines/XCZelBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

namespace M = MorodCodes;

namespace {

// Instantaneous block, energy and demand block, distortion block.
const AnalyserReadStep kZelBusAnalyserSteps[] = {
    {4, 0, 62, 0, false},
    {4, 202, 54, 0, false},
    {4, 82, 14, 0, false},
};

// The identity is told by the version answer over ZelBus, not by Modbus
// registers.
const AnalyserIdentity kZelBusAnalyserIdentity = {0, 0, 0, 0, 0};

const uint32_t kDemandCodes[7] = {87, 88, 89, 90, 91, 92, M::MDMX};

} // namespace

// Until identify() succeeds, modelIndex and cardNumber hold 255, the same number decodeVariant()
// returns for an unknown text. The demand defaults agree with each other: device variable 21 maps
// to standard code 12.
XCDriverDeviceZelBusAnalyser::XCDriverDeviceZelBusAnalyser(XCDriverVars* variables,
                                                           const ZelBusAnalyserModel& modelIn)
    : XCDriverDeviceAnalyser(variables), model(modelIn), mdResetPending(false), mdWindow(2), mdDeviceVar(21),
      scaleHigh(0), mdStdCode(12), mdPeak{0.0, 0.0, 0.0}, thdStepEnabled(false), modelIndex(255),
      cardNumber(255) {}

XCDriverDeviceZelBusAnalyser::~XCDriverDeviceZelBusAnalyser() {}

// ------------------------------------------------------------ configuration

int XCDriverDeviceZelBusAnalyser::loadConfig(const XmlNode* element) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    XCWString text;
    element->getChildText(text, L"mdWindow", L"Fixed");
    // The window is 2 for "Fixed", also when the element is missing, and 1 for any other text.
    // saveConfig() writes 1 back as "Slicing".
    mdWindow = text.equals(L"Fixed") ? 2 : 1;
    element->getChildText(configModel, L"model", L"");
    if (model.cardNumbered)
        element->getChildText(configCard, L"card", L"");
    element->getChildText(configScale, L"scale", L"");
    element->getChildText(configMdVar, L"mdVar", L"");
    return 1;
}

int XCDriverDeviceZelBusAnalyser::saveConfig(XmlNode* element) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    element->setChildText(L"mdWindow", mdWindow == 2 ? L"Fixed" : L"Slicing");
    // Empty texts are left out of the file, and loadConfig() reads a missing element as empty, so
    // an unset option stays unset over a save and load.
    if (!configModel.isEmpty())
        element->setChildText(L"model", configModel);
    if (model.cardNumbered && !configCard.isEmpty())
        element->setChildText(L"card", configCard);
    if (!configScale.isEmpty())
        element->setChildText(L"scale", configScale);
    if (!configMdVar.isEmpty())
        element->setChildText(L"mdVar", configMdVar);
    return 1;
}

int XCDriverDeviceZelBusAnalyser::start() {
    XCDriverDeviceAnalyser::start();
    mdResetPending = false;
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return 1;
}

bool XCDriverDeviceZelBusAnalyser::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    // The range runs from the first MDIT code to the third MDMXT code. The reset is only noted
    // here, because no line is at hand; sendPendingCommands() sends it later. One device command
    // serves whichever of these codes was reset.
    if (code >= M::MDIT1 && code <= M::MDMXT1 + 2)
        mdResetPending = true;
    return true;
}

// ---------------------------------------------------------------- protocol

bool XCDriverDeviceZelBusAnalyser::isModbusTcp(XCDriverConnection* line) {
    // A null line counts as not Modbus TCP, so callers test the line themselves before relying on
    // a false result.
    return line && line->matchesLineConfig() == 3;
}

// Runs one ZelBus exchange without a retry; callers repeat it where they need to. True means that
// the transaction ended with status OK, and answer is written only in that case.
bool XCDriverDeviceZelBusAnalyser::zelCommand(XCDriverConnection* line, const char* text, int expectedLength,
                                              bool ack, XCString* answer) {
    if (!line)
        return false;
    XCZelBusTransaction t;
    if (!t.buildShortCommand(stationNumber, text, expectedLength, ack))
        return false;
    line->execute(&t, true);
    if (t.getStatus() != XCDeviceTransaction::OK)
        return false;
    if (answer) {
        // The text between the station digits and the check characters.
        const int length = t.getReceivedCount() - 3 - 3;
        *answer = length > 0 ? XCString(reinterpret_cast<const char*>(t.frame()) + 3, length) : XCString("");
    }
    return true;
}

// The request to leave Modbus is itself a Modbus coil write, so it can only work while the device
// still listens to Modbus. The same transaction is executed up to three times, and the first OK
// ends the loop.
bool XCDriverDeviceZelBusAnalyser::switchToZelBus(XCDriverConnection* line) {
    if (!line || isModbusTcp(line))
        return false;
    XCModBusTransaction t(40, 0);
    if (!t.buildWriteCoil(stationNumber, 0, false, 6))
        return false;
    for (int i = 0; i < 3; ++i) {
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK)
            return true;
    }
    return false;
}

// The counterpart of switchToZelBus(): the request is a ZelBus command, sent up to three times.
// Over Modbus TCP it returns false at once and sends nothing.
bool XCDriverDeviceZelBusAnalyser::switchToModbus(XCDriverConnection* line) {
    if (!line || isModbusTcp(line))
        return false;
    for (int i = 0; i < 3; ++i)
        if (zelCommand(line, "MBS", 9, false))
            return true;
    return false;
}

bool XCDriverDeviceZelBusAnalyser::sendMaxDemandReset(XCDriverConnection* line, bool backToModbus) {
    if (!line || isModbusTcp(line))
        return false;
    // The version request is a probe. If it is answered, the device is already in ZelBus and no
    // switch is sent; only silence leads to switchToZelBus().
    if (!zelCommand(line, "VER", 10, false) && !switchToZelBus(line))
        return false;
    if (!zelCommand(line, "CMD", 9, true))
        return false;
    // The result of the switch back is not part of the return value, since the reset itself has
    // been done by then. Were it reported as a failure, sendPendingCommands() would keep the
    // request and reset the device again.
    if (backToModbus)
        switchToModbus(line);
    return true;
}

// Turns a version or model text into a row of model.variants, comparing the first two characters
// without regard to case. The exact code table goes first and wins over the prefix table. A null
// text, one shorter than two characters or one without a match gives 255.
int XCDriverDeviceZelBusAnalyser::decodeVariant(const char* text) const {
    if (!text || std::strlen(text) < 2)
        return 255;
    for (int i = 0; i < model.codeCount; ++i)
        if (strncasecmp(text, model.codes[i].code, 2) == 0)
            return model.codes[i].row;
    for (int i = 0; i < model.prefixCount; ++i) {
        const ZelBusVariantPrefix& p = model.prefixes[i];
        if (strncasecmp(text, p.prefix, 2) != 0)
            continue;
        // The fourth character chooses between the two rows of a prefix. A text of two or three
        // characters yields 0 here and takes plainRow; the test for 0 is needed because strchr()
        // would find the terminator of specials and report a match.
        const char fourth = std::strlen(text) >= 4 ? text[3] : 0;
        return fourth && std::strchr(p.specials, fourth) ? p.specialRow : p.plainRow;
    }
    return 255;
}

// Null means that no variant is known, which includes the initial index as long as the table is no
// longer than 255 rows. Callers treat null as a variant without optional features.
const ZelBusVariant* XCDriverDeviceZelBusAnalyser::variant() const {
    return modelIndex >= 0 && modelIndex < model.variantCount ? &model.variants[modelIndex] : nullptr;
}

const ZelBusCard* XCDriverDeviceZelBusAnalyser::findCard(int number) const {
    for (int i = 0; i < model.cardCount; ++i)
        if (model.cards[i].number == number)
            return &model.cards[i];
    return nullptr;
}

const ZelBusCard* XCDriverDeviceZelBusAnalyser::findCardByText(const XCWString& text) const {
    for (int i = 0; i < model.cardCount; ++i)
        if (text.equals(model.cards[i].text))
            return &model.cards[i];
    return nullptr;
}

// ------------------------------------------------------------ identification

namespace {

// The decimal value of `count` characters of the text from `at`; -1 when
// one of them is not a digit or the text is shorter.
int zelDigits(const XCString& text, int at, int count) {
    if (static_cast<int>(text.length()) < at + count)
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char c = text.data()[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// Finds out which variant, card and demand settings apply. With presenceOnly it stops once the
// device has answered and changes none of these fields. Otherwise the fields are set first and
// applyIdentification() derives the enabled codes from them, so that call has to follow the
// assignments.
bool XCDriverDeviceZelBusAnalyser::identify(XCDriverConnection* line, bool presenceOnly) {
    if (!line)
        return false;
    if (isModbusTcp(line)) {
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, 0, 62, 4, 1))
            return false;
        if (presenceOnly)
            return true;
        // Without a configured model the first row of the variant table is used. A configured text
        // that decodeVariant() does not know is refused rather than replaced by that default.
        int row = 0;
        if (!configModel.isEmpty()) {
            XCString text;
            text.assignFromWide(configModel.data());
            row = decodeVariant(text.data());
        }
        if (row == 255) {
            setStatus(STATUS_OTHER_MODEL);
            return false;
        }
        modelIndex = row;
        // The configured window is overridden here. Window 1 makes afterStoredPeriod() ask for a
        // device reset after each stored period, and sendMaxDemandReset() refuses to send one over
        // Modbus TCP.
        mdWindow = 2;
        // "VA" gives 26, "A" gives 20, and any other text, empty included, gives 21. These are the
        // values applyIdentification() turns into standard codes.
        mdDeviceVar = configMdVar.equals(L"VA") ? 26 : (configMdVar.equals(L"A") ? 20 : 21);
        if (model.cardNumbered) {
            const ZelBusCard* card = findCardByText(configCard);
            cardNumber = card ? card->number : model.defaultCardNumber;
        }
        scaleHigh = configScale.equals(L"HIGH") ? 1 : 0;
        applyIdentification();
        setSelectionFlagBits(2, 4, 5, 6, -1);
        return true;
    }

    XCString version;
    // The device may be in either protocol. It is asked directly first, and only if it stays
    // silent is it switched and asked once more.
    if (!zelCommand(line, "VER", 10, false, &version) &&
        !(switchToZelBus(line) && zelCommand(line, "VER", 10, false, &version)))
        return false;
    if (presenceOnly) {
        // The device answered; it goes back to Modbus for the poll.
        switchToModbus(line);
        return true;
    }
    const int row = decodeVariant(version.data());
    if (row == 255) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCString answer;
    if (!zelCommand(line, "RPE", 10, false, &answer))
        return false;
    // The demand variable is the third and fourth character of the answer: "0026" gives 26.
    // Characters that are not digits give -1, which applyIdentification() treats like 21.
    const int deviceVar = zelDigits(answer, 2, 2);
    XCString tar;
    // The length is tested before the fifth character is read below as the scale digit. The first
    // four characters are the card number.
    if (!zelCommand(line, "TAR", 11, false, &tar) || tar.length() < 5)
        return false;
    modelIndex = row;
    mdDeviceVar = deviceVar;
    scaleHigh = tar.data()[4] - '0';
    if (model.cardNumbered) {
        const int number = zelDigits(tar, 0, 4);
        // A number that is not in the card table is stored as 255, so an unlisted card is not
        // mistaken for a known one.
        cardNumber = findCard(number) ? number : 255;
    }
    applyIdentification();
    // Polling reads registers by Modbus, so identification does not count as successful while the
    // device remains in ZelBus.
    if (!switchToModbus(line))
        return false;
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

void XCDriverDeviceZelBusAnalyser::applyIdentification() {
    // Device variable 20 becomes 11, 26 becomes 45 and everything else 12. This must come before
    // takeDemandFormat(), which chooses its source by the standard code.
    mdStdCode = mdDeviceVar == 20 ? 11 : (mdDeviceVar == 26 ? 45 : 12);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    if (model.cardNumbered)
        applyCardGroup();
    takeDemandFormat();
    const ZelBusVariant* v = variant();
    const bool distortion = v && v->distortion;
    const bool neutral = v && v->neutralCurrent;
    for (uint32_t p = 0; p < 3; ++p) {
        enableCode(M::DVI1 + p, distortion);
        enableCode(M::DAI1 + p, distortion);
    }
    enableCode(M::ANI, neutral);
    // One block carries both the neutral current and the distortion values, so either feature is
    // enough to have it read.
    thdStepEnabled = distortion || neutral;
}

// Demand values take their format from the first-phase variable of the quantity they measure:
// current for 11, apparent power for 45, active power otherwise. MDMX gets a call of its own
// beside the range of per-tariff codes.
void XCDriverDeviceZelBusAnalyser::takeDemandFormat() {
    const uint32_t source = mdStdCode == 11 ? M::AI1 : (mdStdCode == 45 ? M::VAI1 : M::API1);
    takeMaxDemandFormat(source, M::MDIT1, M::MDMXT1 + 2);
    takeMaxDemandFormat(source, M::MDMX, M::MDMX);
}

// Enables energy and demand codes by the number of tariffs on the card. Three tariffs enable all
// three, any other positive number only the first. With no known card the energies and MDMXT codes
// go off, but the first MDIT code stays on.
void XCDriverDeviceZelBusAnalyser::applyCardGroup() {
    const ZelBusCard* card = findCard(cardNumber);
    const int tariffs = card ? card->tariffs : 0;
    const ZelBusVariant* v = variant();
    const bool fourQuadrant = v && v->fourQuadrant;
    // Kind k of tariff t: AE, IE, CE (k 0-2) and NAE, NIE, NCE (k 3-5).
    for (uint32_t k = 0; k < 6; ++k) {
        const bool negative = k >= 3;
        const bool kindOn = tariffs > 0 && (!negative || fourQuadrant);
        enableCode(M::AE + k, kindOn);
        // The per-tariff codes lie in groups of three, one group per kind. Kind 4 with tariff
        // index 2 is AET1 + 14. historyTable() relies on the same layout.
        for (uint32_t t = 0; t < 3; ++t)
            enableCode(M::AET1 + 3 * k + t, kindOn && (t == 0 || tariffs == 3));
    }
    for (uint32_t t = 0; t < 3; ++t) {
        enableCode(M::MDIT1 + t, t == 0 || tariffs == 3);
        enableCode(M::MDMXT1 + t, tariffs > 0 && (t == 0 || tariffs == 3));
    }
}

int XCDriverDeviceZelBusAnalyser::verifyIdentity(XCDriverConnection* line) {
    return checkIdentity(line, true);
}

// Checks that the device still answers and, on a serial line, that its version text is one this
// model knows. It does not compare the row with modelIndex, so another known variant also gives
// REQUEST_DONE. Over Modbus TCP a successful register read is enough.
int XCDriverDeviceZelBusAnalyser::checkIdentity(XCDriverConnection* line, bool backToModbus) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    if (isModbusTcp(line)) {
        XCModBusTransaction t(40, 0);
        return readRegistersWithRetry(t, line, stationNumber, 0, 62, 4, 3) ? REQUEST_DONE : REQUEST_NO_ANSWER;
    }
    XCString version;
    bool answered = zelCommand(line, "VER", 10, false, &version);
    if (!answered) {
        if (!switchToZelBus(line))
            return REQUEST_NO_ANSWER;
        // After a switch the version is requested up to three times, where identify() asks only
        // once.
        for (int i = 0; i < 3 && !answered; ++i)
            answered = zelCommand(line, "VER", 10, false, &version);
    }
    // The poll goes on reading the device by Modbus.
    if (backToModbus)
        switchToModbus(line);
    if (!answered)
        return REQUEST_NO_ANSWER;
    return decodeVariant(version.data()) == 255 ? REQUEST_OTHER_DEVICE : REQUEST_DONE;
}

bool XCDriverDeviceZelBusAnalyser::isBaudRateSupported(int speedCode) const {
    return speedCode >= 11 && speedCode <= 14;
}

// -------------------------------------------------------------- poll cycle

int XCDriverDeviceZelBusAnalyser::pollStep(XCDriverConnection* line) {
    // A device left in ZelBus does not answer the Modbus reads and the errors add up. Once the
    // limit is reached, each poll step first sends the command that brings it back, then goes on
    // with the normal step.
    if (line && line->isOpen() && errorCount >= maxErrors)
        switchToModbus(line);
    return XCDriverDeviceAnalyser::pollStep(line);
}

// The position in this table is the step number that stepVisited() and decodeStep() test, so
// reordering the entries means changing both.
const AnalyserReadStep* XCDriverDeviceZelBusAnalyser::readSteps(int& count) const {
    count = sizeof kZelBusAnalyserSteps / sizeof kZelBusAnalyserSteps[0];
    return kZelBusAnalyserSteps;
}

bool XCDriverDeviceZelBusAnalyser::stepVisited(int step) const {
    return step != 2 || thdStepEnabled;
}

const AnalyserIdentity& XCDriverDeviceZelBusAnalyser::identity() const {
    return kZelBusAnalyserIdentity;
}

bool XCDriverDeviceZelBusAnalyser::sendPendingCommands(XCDriverConnection* line) {
    if (!mdResetPending)
        return true;
    // The flag is cleared only after the device has taken the command. A failed reset stays
    // pending and is tried again on the next call.
    if (!sendMaxDemandReset(line, true))
        return false;
    newData = false;
    errorCount = 0;
    mdResetPending = false;
    return true;
}

void XCDriverDeviceZelBusAnalyser::setCode(uint32_t code, double value) {
    sampleCode(code, value);
}

// Reads back what was last set for a code, or 0 when there is no such variable. The means and sums
// in decodeStep() depend on it, so they must come after the phase values they use.
double XCDriverDeviceZelBusAnalyser::valueOf(uint32_t code) {
    double value = 0.0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

// Turns the registers of one block into variable values. Register numbers are absolute, as in the
// step table, and the values lie two registers apart. A step number other than 0, 1 or 2 changes
// nothing.
void XCDriverDeviceZelBusAnalyser::decodeStep(int step, const XCModBusTransaction& answer) {
    const double ef = energyFactor();
    if (step == 0) {
        for (uint32_t p = 0; p < 3; ++p) {
            // Each phase takes 12 registers, starting at 2, 14 and 26. With 230 in the voltage and
            // 5000 in the current, the phase gets 230 and 5.0, and its apparent power is 230 *
            // 0.001 * 5.0 = 1.15.
            const int r = 2 + 12 * static_cast<int>(p);
            const double volts = analyserU32(answer, r);
            const double amps = analyserU32(answer, r + 2) * 0.001;
            setCode(M::VI1 + p, volts);
            setCode(M::VI12 + p, analyserU32(answer, 54 + 2 * static_cast<int>(p)));
            setCode(M::AI1 + p, amps);
            setCode(M::API1 + p, analyserS32(answer, r + 4) * ef);
            setCode(M::IPI1 + p, analyserS32(answer, r + 6) * ef);
            setCode(M::CPI1 + p, analyserS32(answer, r + 8) * ef);
            setCode(M::VAI1 + p, volts * 0.001 * amps);
            setCode(M::PFI1 + p, analyserS32(answer, r + 10) * 0.01);
        }
        auto mean = [this](uint32_t first) {
            return (valueOf(first) + valueOf(first + 1) + valueOf(first + 2)) / 3.0;
        };
        auto sum = [this](uint32_t first) {
            return valueOf(first) + valueOf(first + 1) + valueOf(first + 2);
        };
        setCode(M::HZI, analyserU32(answer, 50) * 0.1);
        setCode(M::VI123, mean(M::VI12));
        setCode(M::VI, mean(M::VI1));
        setCode(M::AI, mean(M::AI1));
        // The total apparent power is read from the device, not summed from the phase products
        // above. The model tells whether it follows the energy factor or a fixed thousandth.
        setCode(M::VAI, analyserU32(answer, 52) * (model.apparentByEnergyFactor ? ef : 0.001));
        setCode(M::API, sum(M::API1));
        setCode(M::CPI, sum(M::CPI1));
        setCode(M::IPI, sum(M::IPI1));
        setCode(M::PFI, analyserS32(answer, 48) * 0.01);
    } else if (step == 1) {
        // Demand in current is always scaled by a thousandth; power demand is too, unless the
        // scale is high. A raw 12500 becomes 12.5, or stays 12500 for power at high scale.
        const double df = (mdDeviceVar == 20 || scaleHigh != 1) ? 0.001 : 1.0;
        for (uint32_t t = 0; t < 3; ++t) {
            // The tariff blocks start at 202, 220 and 238. The last value used, at 238 + 16, fills
            // registers 254 and 255, which are the end of the 54 registers read from 202.
            const int b = 202 + 18 * static_cast<int>(t);
            setCode(M::AET1 + t, analyserU32(answer, b) * ef);
            setCode(M::IET1 + t, analyserU32(answer, b + 2) * ef);
            setCode(M::CET1 + t, analyserU32(answer, b + 4) * ef);
            XCVSVariable* negative = findVariableByCode(M::NAET1 + t);
            // The NAE variable speaks for all three negative energies, because applyCardGroup()
            // switches the negative kinds together.
            if (negative && negative->getEnabled()) {
                setCode(M::NAET1 + t, analyserU32(answer, b + 6) * ef);
                setCode(M::NIET1 + t, analyserU32(answer, b + 8) * ef);
                setCode(M::NCET1 + t, analyserU32(answer, b + 10) * ef);
            }
            const double a = analyserS32(answer, b + 14) * df;
            const double bValue = analyserS32(answer, b + 16) * df;
            setCode(M::MDIT1 + t, bValue);
            // With window 1 the peak only rises until afterStoredPeriod() clears it: readings of
            // 4, 7 and 5 leave 7. With the fixed window the latest reading replaces the peak, and
            // beforeStoreTime() publishes it.
            if (mdWindow == 1) {
                setCode(M::MDMXT1 + t, a);
                if (a > mdPeak[t])
                    mdPeak[t] = a;
            } else {
                mdPeak[t] = bValue;
            }
            if (t == 0) {
                XCVSVariable* second = findVariableByCode(M::AET1 + 1);
                // On a card without three tariffs the second tariff is disabled, and the loop ends
                // after the first block. The variables and peaks of the other two are then left as
                // they were.
                if (!second || !second->getEnabled())
                    break;
            }
        }
    } else if (step == 2) {
        setCode(M::ANI, analyserU32(answer, 82) * 0.001);
        for (uint32_t p = 0; p < 3; ++p) {
            setCode(M::DVI1 + p, analyserU32(answer, 84 + 2 * static_cast<int>(p)) * 0.1);
            setCode(M::DAI1 + p, analyserU32(answer, 90 + 2 * static_cast<int>(p)) * 0.1);
        }
    }
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceZelBusAnalyser::beforeStoreTime() {
    // Only the fixed window needs this step, since decodeStep() does not set the MDMXT codes in
    // that mode. Both demand codes of a tariff receive the same peak.
    if (mdWindow != 2)
        return;
    // The poll thread's decoding and the HTTP readers use the same values.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t t = 0; t < 3; ++t) {
        setCode(M::MDIT1 + t, mdPeak[t]);
        setCode(M::MDMXT1 + t, mdPeak[t]);
    }
}

void XCDriverDeviceZelBusAnalyser::afterStoredPeriod() {
    if (mdWindow != 1)
        return;
    // The device keeps its own maximum, so clearing mdPeak alone would let the old value return
    // with the next reading. The request is noted here and sent by sendPendingCommands().
    mdResetPending = true;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (double& peak : mdPeak)
        peak = 0.0;
}

bool XCDriverDeviceZelBusAnalyser::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    // The MDMXT codes are answered from mdPeak instead of the variable's aggregate, so the stored
    // maximum is the tracked peak. All other codes use the aggregate.
    if (code >= M::MDMXT1 && code <= M::MDMXT1 + 2) {
        value = mdPeak[code - M::MDMXT1];
        return true;
    }
    variable->getAggregateDouble(value);
    return true;
}

void XCDriverDeviceZelBusAnalyser::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, 0.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    // The one header item that is not constant: it records which quantity the demand values stand
    // for.
    items.push_back({0, 391, static_cast<double>(mdStdCode)});
}

// -------------------------------------------------------------- unit set-up

const AnalyserUnitEntry* XCDriverDeviceZelBusAnalyser::unitEntries(size_t& count) const {
    static const AnalyserUnitEntry entries[] = {
        {L"V", false, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {L"A", false, {}, {8, 9, 10, 11, M::ANI}},
        {L"D", true, {}, {93, 94, 95, 96, 97, 98}},
        {L"HZ", true, {}, {M::HZI}},
        {L"AP-VA", false, {}, {12, 13, 14, 15, 16, 17, 18, 19}},
        {L"CP-IP", false, {}, {20, 21, 22, 23, 24, 25, 26, 27}},
        {L"AE", false, {}, {33, 34, 35, 42, 43, 44, 100, 103}},
        {L"CE-IE", false, {}, {39, 40, 41, 36, 37, 38, 48, 49, 50, 45, 46, 47, 102, 101, 105, 104}},
    };
    count = sizeof entries / sizeof entries[0];
    return entries;
}

// The demand codes have no fixed place in unitEntries(), because their unit follows the identified
// quantity. Code 11 adds them to "A", codes 45 and 12 to "AP-VA", and the other entries are left
// alone.
void XCDriverDeviceZelBusAnalyser::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                                        std::vector<uint32_t>& codes) const {
    const bool current = std::wcscmp(entry.name, L"A") == 0 && mdStdCode == 11;
    const bool power = std::wcscmp(entry.name, L"AP-VA") == 0 && (mdStdCode == 45 || mdStdCode == 12);
    if (current || power)
        codes.insert(codes.end(), std::begin(kDemandCodes), std::end(kDemandCodes));
}

// ----------------------------------------------------------------- history

const AnalyserHistoryTable* XCDriverDeviceZelBusAnalyser::historyTable() const {
    auto build = [](double factor) {
        AnalyserHistoryTable table;
        // No extreme blocks: every code is its own offset.
        table.blockSize = M::Last + 1;
        table.derived = {
            {M::VI, AnalyserThreePhaseAverage, {0, 1, 2}},
            {M::VI123, AnalyserThreePhaseAverage, {4, 5, 6}},
            {M::AI, AnalyserThreePhaseAverage, {8, 9, 10}},
            {M::VAI1, AnalyserPhaseApparent, {0, 8, 16}},
            {M::VAI1 + 1, AnalyserPhaseApparent, {1, 9, 17}},
            {M::VAI1 + 2, AnalyserPhaseApparent, {2, 10, 18}},
            {M::API, AnalyserThreePhaseSum, {16, 17, 18}},
            {M::CPI, AnalyserThreePhaseSum, {20, 21, 22}},
            {M::IPI, AnalyserThreePhaseSum, {24, 25, 26}},
        };
        // Each energy code is paired with the codes of its begin and end readings, found at fixed
        // offsets from it.
        for (uint32_t c = M::AET1; c < M::FirstEnergyB; ++c)
            table.counters.push_back({c, c + M::kEnergyBeginOffset, c + M::kEnergyEndOffset});
        for (uint32_t k = 0; k < 6; ++k) {
            // The total of a kind is made from its three tariff codes. Kind 3 uses AET1 + 9 to
            // AET1 + 11.
            const uint32_t first = M::AET1 + 3 * k;
            table.totals.push_back({M::AE + k, M::AEB + k, M::AEE + k, {first, first + 1, first + 2}});
        }
        table.maxima.push_back({M::MDMX, {M::MDMXT1, M::MDMXT1 + 1, M::MDMXT1 + 2}});
        table.counterMaximum = 999999999.0;
        // Past the top the counter goes on from 0 after one count, in the
        // unit the energies are read in.
        table.counterLimits = {{999999999.0 * factor, factor}};
        return table;
    };
    static const AnalyserHistoryTable high = build(1.0);
    static const AnalyserHistoryTable low = build(0.001);
    // With the low scale the factor is 0.001, so a counter wraps at 999999.999 and one count is
    // 0.001. Any scale digit other than 1 counts as low, as it does for the demand factor in
    // decodeStep().
    return scaleHigh == 1 ? &high : &low;
}
