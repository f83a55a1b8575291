/*
 * Polls a transducer made of a base module and optional expansion modules, each with its own block
 * of variables; the TransducerModel supplies registers, counts and codes. identify reads the list
 * of modules, and takeModules stores it, enables the blocks present and rebuilds the read steps.
 * steps and stepBlocks run in parallel, so decodeStep finds the block of an answer by the step's
 * index. The base module is decoded before the sensors, which are told whether it answered. The
 * module list is exchanged under driverMutex, and the rest turns configuration and set-up
 * documents into descriptions, display formats and nodes.
 */
#include "drivers/panel_meters/XCDriverDeviceTransducer.h"

#include <cstdio>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/TextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kTransducerSerialRegister = 10000;
const int kTransducerModuleCountRegister = 2100;
// Module numbers are packed two to a register from here, the high byte first.
const int kTransducerModuleNumbersRegister = 2000;
const int kTransducerVersionRegister = 1400;
const int kTransducerCoils = 10000;
const int kTransducerCoilCount = 96;
const int kTransducerPrimaryTypeCoil = 10012;
// The eight model bits from here end at coil 10095, the last of the 96 that are read.
const int kTransducerModelCoil = 10088;
// What lies here depends on the primary type: a 32-bit primary current and then the secondary
// current when fixed, or sixteen single primaries when dynamic.
const int kTransducerPrimaryRegister = 1100;
const int kTransducerPrimaries = 16;
// As a signed word this is -1, so it has to be tested before the sign conversion, or a missing
// current would be sampled as -0.01.
const unsigned kTransducerNoReading = 0xFFFF;
// Descriptions are held in 256 wide characters, the last the terminator.
const int kTransducerDescriptionLength = 255;

} // namespace

// Until a module list is read, moduleCount holds the model's maximum while moduleNumbers is empty,
// so the first steps cover the base module and the sensors, if the model has them.
XCDriverDeviceTransducer::XCDriverDeviceTransducer(XCDriverVars* variables, const TransducerModel& m)
    : XCDriverDeviceAnalyser(variables),
      model(m), modelIdentity{kTransducerSerialRegister, m.firstSerial, m.lastSerial, 0, 0},
      moduleCount(m.maxModules), modulesRead(false), baseAnswered(false) {
    rebuildSteps();
}

XCDriverDeviceTransducer::~XCDriverDeviceTransducer() = default;

int XCDriverDeviceTransducer::start() {
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return 1;
}

int XCDriverDeviceTransducer::getModuleCount() {
    CSyncLock values(&driverMutex);
    values.lock(0xFFFFFFFFu);
    return moduleCount;
}

// Returns a copy made under the lock, so that readSetupThresholds can go through the list during
// its slow reads without holding driverMutex.
std::vector<int> XCDriverDeviceTransducer::getModuleNumbers() {
    CSyncLock values(&driverMutex);
    values.lock(0xFFFFFFFFu);
    return moduleNumbers;
}

// Module numbers start at 1 for the base and blocks at 0. With maxModules 3, numbers 1 to 4 give
// blocks 0 to 3, while 0 or 5 gives -1, which callers must test before using it as a block.
int XCDriverDeviceTransducer::blockOfModule(int number) const {
    return number >= 1 && number <= model.maxModules + 1 ? number - 1 : -1;
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceTransducer::readInputs(XCModBusTransaction& t, XCDriverConnection* line, int first,
                                          int count, int tries) {
    return readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

// The outputs are set after both reads have succeeded, so a caller keeps its old values on
// failure. A count above the model's maximum is refused as a failed read.
bool XCDriverDeviceTransducer::readModules(XCDriverConnection* line, int& count, std::vector<int>& numbers) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(t, line, kTransducerModuleCountRegister, 1, 1))
        return false;
    const int read = t.getRegister(kTransducerModuleCountRegister);
    if (read > model.maxModules)
        return false;
    XCModBusTransaction n(40, 0);
    if (!readInputs(n, line, kTransducerModuleNumbersRegister, model.numberRegisters, 1))
        return false;
    count = read;
    numbers.clear();
    for (int i = 0; i < count; ++i) {
        const unsigned word = n.getRegister(kTransducerModuleNumbersRegister + i / 2);
        // Even positions take the high byte and odd ones the low byte, so a first word of 0x0203
        // lists modules 2 and 3.
        numbers.push_back(static_cast<int>(i % 2 == 0 ? word >> 8 : word & 0xFF));
    }
    return true;
}

void XCDriverDeviceTransducer::takeModules(int count, const std::vector<int>& numbers) {
    CSyncLock values(&driverMutex);
    values.lock(0xFFFFFFFFu);
    moduleCount = count;
    moduleNumbers = numbers;
    // This has to be set before presentBlocks is called, which otherwise returns every block and
    // would enable modules that are not there.
    modulesRead = true;
    // All expansion blocks are switched off first, so a module gone from the list does not keep
    // its variables. Block 0 is not touched here, as the base module is always present.
    for (uint32_t code = codeOf(1, 0); code < codeOf(static_cast<uint32_t>(model.maxModules) + 1, 0); ++code)
        enableCode(code, false);
    for (uint32_t block : presentBlocks())
        for (uint32_t k = 0; k < model.blockCodes; ++k)
            enableCode(codeOf(block, k), true);
    rebuildSteps();
}

// Before the first module list every possible block counts as present; afterwards the base and the
// listed modules whose number names a block. Both callers hold driverMutex.
std::vector<uint32_t> XCDriverDeviceTransducer::presentBlocks() {
    std::vector<uint32_t> blocks;
    if (!modulesRead) {
        for (int b = 0; b <= model.maxModules; ++b)
            blocks.push_back(static_cast<uint32_t>(b));
        return blocks;
    }
    blocks.push_back(0);
    for (int number : moduleNumbers)
        if (blockOfModule(number) >= 0)
            blocks.push_back(static_cast<uint32_t>(blockOfModule(number)));
    return blocks;
}

// Each push to steps needs its partner in stepBlocks, or decodeStep would put answers into the
// wrong block. The sensors have no block and are marked -1.
void XCDriverDeviceTransducer::rebuildSteps() {
    steps.clear();
    stepBlocks.clear();
    // The base module stays ahead of the sensors, because its decoding sets the baseAnswered that
    // decodeSensors receives.
    steps.push_back({4, 0, model.moduleRegisters, 0, false});
    stepBlocks.push_back(0);
    // A sensor register of 0 means that the model has no sensors, and no step is added.
    if (model.sensorRegister) {
        AnalyserReadStep sensors = {4, model.sensorRegister, 8, 0, false};
        sensors.optional = true; // a failed read counts no error
        steps.push_back(sensors);
        stepBlocks.push_back(-1);
    }
    // A module number that names no block is never read.
    for (int number : moduleNumbers) {
        const int block = blockOfModule(number);
        if (block < 0)
            continue;
        steps.push_back({4, firstRegisterOfModule(number), model.moduleRegisters, 0, false});
        stepBlocks.push_back(block);
    }
}

bool XCDriverDeviceTransducer::identify(XCDriverConnection* line, bool presenceOnly) {
    bool more = false;
    if (!identifyBySerial(line, presenceOnly, more))
        return false;
    if (!more)
        return true; // present: nothing more was asked
    int count = 0;
    std::vector<int> numbers;
    if (!readModules(line, count, numbers))
        return false;
    // The blocks are enabled before their "NPER" words are sampled below.
    takeModules(count, numbers);
    // Each module's "NPER" word: the base module first, then the expansion
    // modules present.
    std::vector<int> positions = {1};
    for (int number : numbers)
        if (blockOfModule(number) >= 0)
            positions.push_back(number);
    for (int number : positions) {
        const int nper = firstRegisterOfModule(number) + model.nperWord;
        XCModBusTransaction t(40, 0);
        // Each word gets a single try, and one module that does not answer fails the whole
        // identification. A word of 0xFFFF is no failure; it just leaves the variable unsampled.
        if (!readInputs(t, line, nper, 1, 1))
            return false;
        const unsigned word = t.getRegister(nper);
        if (word != kTransducerNoReading) {
            CSyncLock values(&driverMutex);
            values.lock(0xFFFFFFFFu);
            // number - 1 is the block here, since numbers outside the valid range were left out of
            // positions.
            sampleCode(codeOf(static_cast<uint32_t>(number - 1), model.nperCode), word);
        }
    }
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// ---------------------------------------------------------------- the poll

const AnalyserReadStep* XCDriverDeviceTransducer::readSteps(int& count) const {
    count = static_cast<int>(steps.size());
    // The pointer leads into steps and holds only until rebuildSteps runs again.
    return steps.data();
}

// Offsets count from the first register of the step, so the same code decodes the base and each
// expansion module. A word of 0xFFFF is skipped, and its variable gets no new sample in this
// cycle.
void XCDriverDeviceTransducer::decodeStep(int step, const XCModBusTransaction& answer) {
    const int block = stepBlocks[static_cast<size_t>(step)];
    if (block < 0) {
        decodeSensors(answer, baseAnswered);
        return;
    }
    const uint32_t b = static_cast<uint32_t>(block);
    const int first = steps[static_cast<size_t>(step)].address;
    auto word = [&answer, first](int offset) {
        return static_cast<unsigned>(answer.getRegister(first + offset));
    };
    // The cast through int16_t restores the sign: 0xFF9C is -100, which a current channel scales
    // to -1.00.
    auto signedWord = [&word](int offset) { return static_cast<double>(static_cast<int16_t>(word(offset))); };
    for (int c = 0; c < model.channels; ++c)
        if (word(c) != kTransducerNoReading)
            sampleCode(codeOf(b, static_cast<uint32_t>(c)), signedWord(c) * 0.01);
    if (word(model.voltageWord) != kTransducerNoReading)
        sampleCode(codeOf(b, model.voltageCode), signedWord(model.voltageWord) * 0.1);
    decodeModuleExtras(b, answer, first);
    const unsigned inputs = word(model.inputWord);
    // Bit 0 is the first input, so a word of 5 turns on the first and third and sets the others to
    // 0.
    if (inputs != kTransducerNoReading)
        for (int d = 0; d < model.inputs; ++d)
            sampleCode(codeOf(b, model.inputCode + static_cast<uint32_t>(d)), (inputs >> d) & 1u ? 1.0 : 0.0);
    const bool nperRead = word(model.nperWord) != kTransducerNoReading;
    if (nperRead)
        sampleCode(codeOf(b, model.nperCode), signedWord(model.nperWord));
    // The base module alone decides this, and an expansion module without a reading leaves it as
    // it is. It holds until the base is decoded again.
    if (block == 0)
        baseAnswered = nperRead;
}

// -------------------------------------------------------------- store files

void XCDriverDeviceTransducer::writeStdRecord(const XCDateTime& time) {
    // The call names XCDriverDevice directly, so anything XCDriverDeviceAnalyser would do for a
    // stored record is passed over.
    XCDriverDevice::writeStdRecord(time);
}

// All 63 items carry the same -3.0; both ranges include their last id.
void XCDriverDeviceTransducer::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    for (int id : {320, 321})
        items.push_back({1, id, -3.0});
    for (int id = 392; id <= 426; ++id)
        items.push_back({1, id, -3.0});
    for (int id : {466, 475, 480, 493, 494, 495, 4013, 4014})
        items.push_back({1, id, -3.0});
    for (int id = 4023; id <= 4040; ++id)
        items.push_back({1, id, -3.0});
}

const AnalyserHistoryTable* XCDriverDeviceTransducer::historyTable() const {
    // The table is empty, with no counters to follow, but it is still a table and not a null
    // pointer.
    static const AnalyserHistoryTable table = {0, {}, {}, {}, 0.0};
    return &table;
}

// ------------------------------------------------------- configuration, units

int XCDriverDeviceTransducer::loadConfig(const XmlNode* element) {
    // A failure of the base class ends the load before any description is touched. The inputs node
    // is optional, and its absence is no failure.
    if (!XCDriverDeviceAnalyser::loadConfig(element))
        return 0;
    if (const XmlNode* inputs = element->findNode(L"inputs"))
        loadInputDescriptions(inputs);
    return 1;
}

// A missing node or an empty description leaves the variable's present text in place. The fragment
// is built from local strings first, and driverMutex is taken just to set it.
void XCDriverDeviceTransducer::describeInput(uint32_t code, const XmlNode* element) {
    if (!element)
        return;
    XCWString text;
    element->getChildText(text, L"description", L"");
    if (text.length() > kTransducerDescriptionLength) {
        XCWString cut;
        cut.ensureGrowthPolicy(XCWString::GrowthSmall);
        cut.assignChars(text.data(), kTransducerDescriptionLength);
        text = cut;
    }
    XCString utf8;
    wideToUtf8(utf8, text);
    if (utf8.length() == 0)
        return;
    XCString fragment;
    // A text that begins with IDS_ is passed to makeTextXml as an identifier. Any other is literal
    // text and must be escaped, or a character such as & or < would break the fragment.
    if (std::wcsncmp(text.data(), L"IDS_", 4) == 0) {
        makeTextXml(fragment, utf8.data(), static_cast<const char*>(nullptr));
    } else {
        XCString escaped;
        escapeXmlUtf8(escaped, utf8);
        fragment = XCString("<textStr>");
        fragment.append(escaped);
        fragment.append("</textStr>");
    }
    CSyncLock values(&driverMutex);
    values.lock(0xFFFFFFFFu);
    if (XCVSVariable* v = findVariableByCode(code))
        v->setDescriptionText(fragment.data());
}

// Puts the number into the path, so that number 2 gives module?num=2?. A null node gives null,
// which describeInput accepts as nothing to do.
const XmlNode* XCDriverDeviceTransducer::findNumbered(const XmlNode* node, const wchar_t* format,
                                                      int number) {
    wchar_t path[96];
    std::swprintf(path, 96, format, number);
    return node ? node->findNode(path) : nullptr;
}

void XCDriverDeviceTransducer::loadInputDescriptions(const XmlNode* inputs) {
    for (int n = 0; n <= model.maxModules; ++n) {
        const XmlNode* module = findNumbered(inputs, L"module?num=%d?", n);
        if (!module)
            continue;
        // The document counts modules from 0, the same as the blocks, but channels and inputs from
        // 1. Hence the c - 1 and d - 1 below: current 1 goes to code offset 0.
        const uint32_t b = static_cast<uint32_t>(n);
        for (int c = 1; c <= model.channels; ++c)
            describeInput(codeOf(b, static_cast<uint32_t>(c - 1)),
                          findNumbered(module, L"currents/current?num=%d?", c));
        for (int d = 1; d <= model.inputs; ++d)
            describeInput(codeOf(b, model.inputCode + static_cast<uint32_t>(d - 1)),
                          findNumbered(module, L"digitalInputs/digitalInput?num=%d?", d));
    }
}

void XCDriverDeviceTransducer::applyUnits(const XmlNode* units) {
    if (!units)
        return;
    struct Entry {
        const wchar_t* path;
        uint32_t first;
        int count;
    };
    const Entry entries[] = {{L"unit?name=V?", model.voltageCode, 1}, {L"unit?name=A?", 0, model.channels}};
    for (const Entry& e : entries) {
        const XmlNode* node = units->findNode(e.path);
        if (!node)
            continue;
        const int factor = node->getChildInt(L"factor", 500);
        const int decimals = node->getChildInt(L"decimals", 500);
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return;
        // Before the module list is known this covers every block, so a module identified later
        // already has its display format.
        for (uint32_t block : presentBlocks())
            for (int i = 0; i < e.count; ++i)
                setUnitDisplayFormat(codeOf(block, e.first + static_cast<uint32_t>(i)), factor, decimals);
    }
}

// ------------------------------------------------------------------ set-up

int XCDriverDeviceTransducer::readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information", nullptr);
    XmlNode* ratios = root->addChild(L"transformationRelation", nullptr);
    // Offset 0 would be a valid word, so a negative thresholdWord marks a model without
    // thresholds.
    XmlNode* thresholds =
        model.thresholdWord >= 0 ? root->addChild(L"minimumCurrentThreshold", nullptr) : nullptr;
    if (progress)
        progress->setPercentDone(0.0);
    XCModBusTransaction version(40, 0);
    if (!readInputs(version, line, kTransducerVersionRegister, 3, 3))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(100.0 / 3.0);
    // The point is fixed and the characters come from the low, low and high bytes of the three
    // registers. Registers holding "F1", ".0" and "4" in the high byte give 1.04.
    const wchar_t text[] = {
        static_cast<wchar_t>(version.getRegister(kTransducerVersionRegister) & 0xFF), L'.',
        static_cast<wchar_t>(version.getRegister(kTransducerVersionRegister + 1) & 0xFF),
        static_cast<wchar_t>(version.getRegister(kTransducerVersionRegister + 2) >> 8), 0};
    info->setChildText(L"version", text);

    XCModBusTransaction coils(40, 0);
    if (!readBitsWithRetry(coils, line, stationNumber, kTransducerCoils, kTransducerCoilCount, 1, 3))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(200.0 / 3.0);
    info->setChildText(L"model",
                       coils.getBitsValue(kTransducerModelCoil, 8) == model.modelCode ? L"485" : L"UNKNOWN");
    // The coil counts only on a model that can have dynamic primaries; elsewhere the primaries are
    // read as fixed whatever it says.
    const bool dynamic = model.dynamicPrimaries && coils.isBitSetMsbFirst(kTransducerPrimaryTypeCoil);
    if (model.dynamicPrimaries)
        ratios->setChildText(L"primaryType", dynamic ? L"dynamic" : L"fixed");
    if (!readSetupPrimaries(line, ratios, dynamic))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(100.0);
    if (thresholds) {
        // The module list is read again; a failed read keeps the one known.
        int count = 0;
        std::vector<int> numbers;
        if (readModules(line, count, numbers))
            takeModules(count, numbers);
        // The thresholds come last and cannot fail the request: those that do not answer are
        // simply missing from the document.
        readSetupThresholds(line, thresholds);
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceTransducer::readSetupPrimaries(XCDriverConnection* line, XmlNode* ratios, bool dynamic) {
    XCModBusTransaction t(40, 0);
    if (!dynamic) {
        if (!readInputs(t, line, kTransducerPrimaryRegister, 3, 3))
            return false;
        // The primary current takes registers 1100 and 1101 as one 32-bit number, which puts the
        // secondary at 1102.
        ratios->setChildUnsigned(L"primaryCurrent", analyserU32(t, kTransducerPrimaryRegister));
        ratios->setChildUnsigned(L"secondaryCurrent", t.getRegister(kTransducerPrimaryRegister + 2));
        return true;
    }
    if (!readInputs(t, line, kTransducerPrimaryRegister, kTransducerPrimaries, 3))
        return false;
    XmlNode* primaries = ratios->addChild(L"primaryCurrent", nullptr);
    for (int num = 1; num <= kTransducerPrimaries; ++num) {
        XmlNode* primary = primaries->addChild(L"primary", nullptr);
        primary->setChildInt(L"num", num);
        // Primary 1 is register 1100 and primary 16 is register 1115.
        primary->setChildUnsigned(L"value", t.getRegister(kTransducerPrimaryRegister + num - 1));
    }
    return true;
}

void XCDriverDeviceTransducer::readSetupThresholds(XCDriverConnection* line, XmlNode* thresholds) {
    const std::vector<int> numbers = getModuleNumbers();
    // p is a position in the module list, not a module number, with the base module at 0. For a
    // list of 2 and 4, p = 2 reads module 4, and p = 3 gets a node with its num but no value.
    for (int p = 0; p <= model.maxModules; ++p) {
        XmlNode* module = thresholds->addChild(L"module", nullptr);
        module->setChildInt(L"num", p);
        if (p > static_cast<int>(numbers.size()))
            continue;
        const int number = p == 0 ? 1 : numbers[static_cast<size_t>(p - 1)];
        if (blockOfModule(number) < 0)
            continue;
        const int first = firstRegisterOfModule(number);
        XCModBusTransaction t(40, 0);
        if (!readInputs(t, line, first, model.moduleRegisters, 1))
            continue;
        // The threshold is signed, and 0xFFFF leaves the value out, just as a failed read does.
        const unsigned word = t.getRegister(first + model.thresholdWord);
        if (word != kTransducerNoReading)
            module->setChildInt(L"value", static_cast<int16_t>(word));
    }
}
