#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverConnection;
class XCDriverConnectionBase;
class XCHttpTaskProgress;
class XmlDocument;
class XmlNode;

// What the converter lines set up over HTTP (the LELUNPLUS family and the
// NOTU line) share: their configuration keys, the start-up check that keeps
// a line from polling until its converter answered, and the texts their
// set-up requests take from the request document.

// The keys of a converter line: the converter's address, its data port
// ("socket"), the port of its set-up interface ("socketCfg", 80), the
// channel type of the inner line ("type": "UDP", "TCP" or "ModbusTCP") and
// the credentials of the set-up interface.
struct ConverterLineKeys {
    XCWString address;
    int socket = 0;
    int socketCfg = 80;
    XCWString type = XCWString(L"UDP");
    XCWString user;
    XCWString password;

    // Reads the keys (missing keys give their defaults) and replaces the
    // line's inner line by one of the channel type; 0 for a channel type
    // the line cannot run over (logged), after which the line is not used.
    int load(const XmlNode* element, XCDriverConnectionBase& line);
    // Writes every key, the credentials as they were read, so a saved
    // configuration keeps them.
    void save(XmlNode* element) const;
    // The element's "address", "socket" and "type" are the line's.
    bool matches(const XmlNode* element) const;
};

// One polling-thread cycle's start-up check of a converter line. Once the
// failed checks reach the limit, a cycle only puts the line into status 34
// (and the count one below the limit, so checks and status-34 cycles
// alternate); otherwise, until the check has passed once, it runs the check.
// True when the ordinary cycle is to run.
bool converterStartupCycle(XCDriverConnection& line, int& tries, int limit, bool& needsCheck,
                           const std::function<bool()>& check);

// Waits in short slices, ending early when the line is asked to stop.
void converterPause(XCDriverConnection& line, int ms);

// Sets the progress when there is one.
void converterProgress(XCHttpTaskProgress* progress, double percent);

// "deviceParams/user" and "deviceParams/password" of the request document
// (empty without a root). The password element is removed from the
// document, so the document that goes back as the answer never carries it.
void takeConverterCredentials(XmlDocument* document, XCWString& user, XCWString& password);

// The most bytes a firmware image of a converter may have.
static const int kMaxConverterFirmwareBytes = 16 * 1024 * 1024;
// The bytes of the "firmwareFile" base64 text of the root: false for an
// empty text, one that is not base64 (the standard alphabet, "=" padding
// only at its end) or one whose image would exceed the limit.
bool decodeConverterFirmware(const XmlNode* root, std::vector<uint8_t>& bytes);
