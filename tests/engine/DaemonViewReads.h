#pragma once

// The line application, Modbus register words and view reads of the
// daemon tests of the device views.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../views/ViewTestSupport.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/WaitUntil.h"

// The register words of floats, high word first, as "--registers" lists
// them: "h,l,h,l...".
inline std::string daemonFloatWords(const std::vector<float>& values) {
    std::string out;
    for (float v : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        out += (out.empty() ? "" : ",") + std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF);
    }
    return out;
}

// The application of the daemon tests of one "COM_RS" line (L1, serial
// port 2) holding the child devices (their XML) and the list of the
// gateway's allowed device types (JSON strings, quoted).
inline void daemonWriteLineApplication(const DaemonFixture& d, const std::string& childDevices,
                                       const std::string& allowedTypes) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       childDevices +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [" + allowedTypes + "]}");
}

// A GET of services/devices/<request> with the Digest credentials of the
// daemon tests.
inline HttpAnswer daemonDevicesGet(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60", "--digest", "-u", "admin:secret"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 90000);
}

// The view of the device once it has been read and holds expected; the
// answer must be 200 and well-formed for xmllint.
inline std::string daemonReadView(const DaemonFixture& d, const std::string& id, const std::string& type,
                                  const std::string& expected) {
    HttpAnswer view;
    EXPECT_TRUE(waitUntil(
        [&] {
            view = daemonDevicesGet(d, "varsViewer.xml?id=" + id + "&type=" + type +
                                           "&cxDpi=96&cyDpi=96&fontHeight=13");
            return view.status == 200 && view.body.find(expected) != std::string::npos;
        },
        60000))
        << view.status << " " << view.body << d.stderrText();
    EXPECT_NE("<not well-formed>", viewCanonical(view.body)) << view.body;
    return view.body;
}
