/*
 * Loads driver descriptions that the tests write as JSON and checks the record, the exception or
 * the log lines that result. describe() puts a file under the scratch root, load() or loadError()
 * reads it by its type token, and logText() shows what was reported on the way. A successful load
 * stays cached under its token, so tests with several descriptions add a suffix to each. The
 * driver type table is shared as well: it must be filled before a load that translates
 * "allowedDrivers", and the tests that fill it empty it again.
 */
#include "DriverJsonFixture.h"

#include "model/config/DriverConfigFromJsonCreator.h"
#include "foundation/json/JsonDocument.h"

#include <map>

// A full description: identity, images, two blocks, connections, channels
// and allowed drivers.
TEST_F(DriverJsonTest, ADescriptionIsReadIntoTheRecord) {
    // Must be set before the load, which turns the names in "allowedDrivers" into these numbers.
    DriverConfigFromJsonCreator::setDriverTypeTable({{L"GMODBUS", 41}, {L"ZUJUS+", 77}});
    const std::string token = type();
    // The driver id is written as a string and "firstLevel" as a number, beside real booleans; the
    // loader has to accept these forms.
    describe(token,
             "{\"info\": {\"driverName\": \"METER-X\", \"driverId\": \"513\", \"familyType\": \"ANALYSER\", "
             "\"firstLevel\": 1, \"allowAnalogView\": true, \"allowTextView\": false, "
             "\"images\": {\"little\": \"s.png\", \"medium\": \"m.png\", \"large\": \"l.png\"}},\n"
             " \"modbusBlocks\": [" +
                 blockJson("\"firstRegister\": 100, \"NumReg\": 0, \"modbusInstructionId\": 3",
                           {variableJson({{"Name", "\"V1\""}, {"Address", "100"}, {"NumReg", "2"}}),
                            variableJson({{"Name", "\"V2\""}, {"Address", "102"}, {"NumReg", "2"}}),
                            variableJson({{"Name", "\"E\""}, {"Address", "104"}, {"NumReg", "4"}})}) +
                 ", " +
                 blockJson("\"firstRegister\": 7, \"NumReg\": 3",
                           {variableJson({{"Name", "\"DO\""},
                                          {"refresh", "\"NO\""},
                                          {"readFunction", "\"RD(0x01)\""},
                                          {"writeFunction", "\"WR(0x05)\""}})}) +
                 "],\n"
                 " \"connections\": [{\"id\": 2, \"port\": 502, \"name\": \"bus\", \"type\": \"LINE\"}],\n"
                 " \"communicationChannels\": [\"RS\", \"ModbusTCP\", \"VIRTUAL\"],\n"
                 " \"allowedDrivers\": [\"ZUJUS+\", \"GMODBUS\"]}");
    // With true, a gap in "info" or its images would throw, so a returned record also shows that
    // the identity was read to its end.
    const DriverConfigRecord r = load(token, true);
    // Emptied before the checks: a failing ASSERT leaves the test at once and would hand the
    // filled table to the next one.
    DriverConfigFromJsonCreator::setDriverTypeTable({});

    EXPECT_EQ(text(r.driverName), "METER-X");
    EXPECT_EQ(r.driverId, 513);
    EXPECT_EQ(text(r.familyType), "ANALYSER");
    EXPECT_TRUE(r.firstLevel);
    EXPECT_TRUE(r.allowAnalogView);
    EXPECT_FALSE(r.allowTextView);
    EXPECT_EQ(text(r.little), "s.png");
    EXPECT_EQ(text(r.medium), "m.png");
    EXPECT_EQ(text(r.large), "l.png");

    ASSERT_EQ(r.modbusBlocks.size(), 2u);
    const DriverConfigModbusBlock& first = r.modbusBlocks[0];
    EXPECT_EQ(first.firstRegister, 100);
    EXPECT_EQ(first.registerCount, 8); // 2 + 2 + 4 when "NumReg" is 0
    EXPECT_EQ(first.instructionId, 3);
    EXPECT_FALSE(first.withoutRefresh);
    ASSERT_EQ(first.variables.size(), 3u);
    EXPECT_EQ(text(first.variables[2].name), "E");
    EXPECT_EQ(first.variables[2].address, 104);
    // The variable has no "readFunction" of its own; the 3 equals the "modbusInstructionId" of its
    // block.
    EXPECT_EQ(first.variables[0].readFunction, 3);

    const DriverConfigModbusBlock& second = r.modbusBlocks[1];
    // A count other than 0 in the block header stands as given, even though the only variable
    // covers one register.
    EXPECT_EQ(second.registerCount, 3);
    EXPECT_EQ(second.instructionId, 0);
    // This follows from the variables: the only one here has "refresh" "NO", while those of the
    // first block keep the "YES" of variableJson().
    EXPECT_TRUE(second.withoutRefresh);
    // The number in the parentheses is what counts: "RD(0x01)" gives 1 and "WR(0x05)" gives 5.
    EXPECT_EQ(second.variables[0].readFunction, 1);
    EXPECT_EQ(second.variables[0].writeFunction, 5);

    ASSERT_EQ(r.connections.size(), 1u);
    EXPECT_EQ(r.connections[0].id, 2);
    EXPECT_EQ(r.connections[0].port, 502);
    EXPECT_EQ(text(r.connections[0].name), "bus");
    EXPECT_EQ(r.connections[0].type, 1);
    // Channel names become codes: RS, ModbusTCP and VIRTUAL give 3, 5 and 9.
    EXPECT_EQ(r.communicationChannels, (std::vector<int32_t>{3, 5, 9}));
    // The order is that of the JSON list, ZUJUS+ before GMODBUS, and not that of the type table.
    EXPECT_EQ(r.allowedDrivers, (std::vector<int32_t>{77, 41}));
}

TEST_F(DriverJsonTest, TheFileIsReadOnceAndLaterLoadsReturnTheCachedCopy) {
    const std::string token = type();
    // One variable is described, but its energy family and sample make the loader turn it into
    // three.
    describe(token, descriptionJson(blockJson("\"modbusInstructionId\": 3",
                                              {variableJson({{"Name", "\"EA\""},
                                                             {"Family", "\"ACTIVE_ENERGY\""},
                                                             {"sample", "\"ENERGY\""}})})));
    DriverConfigRecord first = load(token);
    const std::string logAfterFirst = logText();
    // This line is written while the description is processed, so it serves as a trace of a real
    // read: a second read would add to the log.
    EXPECT_EQ(occurrences(logAfterFirst, "Detected ENERGY variable 'EA'! Doing 1->3..."), 1u);

    // Neither a changed nor a removed file is read again, and a caller's
    // changes to its copy stay its own.
    describe(token, descriptionJson(blockJson("", {})));
    // Text that does not parse would make a second read throw, so the load below can only succeed
    // from the cache.
    m_root.write("usr/share/telvaro/driverJson/" + token + ".json", "not json");
    first.modbusBlocks[0].variables[0].name = "changed";
    first.driverName = "changed";
    // The cached record is returned although this call passes a different mandatoryInfo than the
    // first.
    const DriverConfigRecord second = load(token, true);

    EXPECT_EQ(logText(), logAfterFirst);
    EXPECT_EQ(text(second.driverName), "D");
    ASSERT_EQ(second.modbusBlocks.size(), 1u);
    // The record is cached after the expansion. The three variables EA, EAB and EAE come back as
    // they were stored and are not expanded a second time.
    ASSERT_EQ(second.modbusBlocks[0].variables.size(), 3u);
    EXPECT_EQ(text(second.modbusBlocks[0].variables[0].name), "EA");
    EXPECT_EQ(text(second.modbusBlocks[0].variables[1].name), "EAB");
    EXPECT_EQ(text(second.modbusBlocks[0].variables[2].name), "EAE");
}

TEST_F(DriverJsonTest, AFailedLoadCachesNothing) {
    const std::string token = type();
    // The description is complete except for "Tariff", so the load fails late, with the driver
    // name already known and part of the record built.
    describe(token, descriptionJson(blockJson("", {variableJson({{"Tariff", "<omit>"}})})));
    EXPECT_EQ(loadError(token).second, "In driver 'D', field named 'Tariff' was not found!");

    // The token is the same as in the failed load. If the failure or the partly built record had
    // been kept, this new file would not be read.
    describe(token, descriptionJson(blockJson("", {variableJson({{"Name", "\"FIXED\""}})})));
    const DriverConfigRecord r = load(token);
    ASSERT_EQ(r.modbusBlocks.size(), 1u);
    EXPECT_EQ(text(r.modbusBlocks[0].variables[0].name), "FIXED");
}

TEST_F(DriverJsonTest, BadDescriptionsFailWithTheirMessages) {
    // A valid variable goes in front of the bad one in several rows, so the error has to be found
    // past the first element.
    const std::string var = variableJson();
    // Messages name the driver 'still_not_known' until "driverName" has been read. An "info"
    // without that key fails even when info is optional, whereas a document with no "info" at all
    // goes on to its blocks, which is why the fourth row fails at "Balance".
    const struct {
        const char* what;
        std::string json; // empty: no file
        // False keeps describe() from running jq, which would refuse the truncated text and fail
        // the test before the loader sees it.
        bool validJson;
        // When set, a gap in "info" throws, and the message wraps the one for the absent field.
        bool mandatory;
        int code;
        std::string message; // "%T" stands for the type token
    } cases[] = {
        {"missing file", "", true, false, 3,
         "File '/usr/share/telvaro/driverJson/%T.json' is missing or bad formatted!"},
        {"not JSON", "{\"info\": {\"driverName\": \"D\"", false, false, 3,
         "File '/usr/share/telvaro/driverJson/%T.json' is missing or bad formatted!"},
        {"no driverName", "{\"info\": {\"driverId\": 1}}", true, false, 3,
         "In driver 'still_not_known', field named 'driverName' was not found!"},
        {"no info, bad variable",
         "{\"modbusBlocks\": [" + blockJson("", {variableJson({{"Balance", "<omit>"}})}) + "]}", true, false,
         3, "In driver 'still_not_known', field named 'Balance' was not found!"},
        {"name outside its list", descriptionJson(blockJson("", {var, variableJson({{"Tariff", "\"10\""}})})),
         true, false, 3, "In driver 'D', field named 'Tariff' was not found!"},
        {"lower-case name", descriptionJson(blockJson("", {var, variableJson({{"Phase", "\"l1\""}})})), true,
         false, 3, "In driver 'D', field named 'Phase' was not found!"},
        {"units without factor", descriptionJson(blockJson("", {var, variableJson({{"pssUnits", "\"V\""}})})),
         true, false, 3, "In driver 'D', field named 'pssUnitsFactor' was not found!"},
        {"gap in info, mandatory", "{\"info\": {\"driverName\": \"D\", \"driverId\": 1}}", true, true, 3,
         "Mandatory content not found in .json file (msg: 'In driver 'D', field named 'familyType' was not "
         "found!')!"},
        {"gap in images, mandatory",
         "{\"info\": {\"driverName\": \"D\", \"driverId\": 1, \"familyType\": \"F\", \"firstLevel\": 0, "
         "\"allowAnalogView\": 0, \"allowTextView\": 0, \"images\": {\"little\": \"a\", \"large\": \"c\"}}}",
         true, true, 3,
         "Mandatory content not found in .json file (msg: 'In driver 'D', field named 'medium' was not "
         "found!')!"},
        {"connection type", descriptionJson("", ", \"connections\": [{\"id\": 1, \"type\": \"USB\"}]"), true,
         false, 3, "Connection type 'USB' not supported!"},
        {"single block, variable without Group",
         descriptionJson(blockJson("", {var, variableJson({{"Group", "<omit>"}})})), true, false, 0,
         "<none>"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A token of its own for each row, so that a file left by an earlier row cannot answer for
        // this one. The first row depends on there being no file.
        const std::string token = type("_" + std::to_string(n++));
        if (!c.json.empty())
            describe(token, c.json, c.validJson);
        std::string expected = c.message;
        // Only the messages that quote the file path hold the marker; its two characters give way
        // to the token and the others stay as they are.
        const size_t at = expected.find("%T");
        if (at != std::string::npos)
            expected.replace(at, 2, token);
        EXPECT_EQ(loadError(token, c.mandatory), std::make_pair(c.code, expected)) << c.what;
    }
}

TEST_F(DriverJsonTest, AGapInInfoIsOnlyLoggedWhenInfoIsOptional) {
    // "familyType" is absent, and "firstLevel", which is read after it, is true. The record
    // therefore shows how far reading got: name and id are filled, the later fields keep their
    // defaults.
    const std::string json = "{\"info\": {\"driverName\": \"D\", \"driverId\": 12, \"firstLevel\": true}}";
    const std::string optional = type("_optional");
    describe(optional, json);
    const DriverConfigRecord r = load(optional, false);
    EXPECT_EQ(text(r.driverName), "D");
    EXPECT_EQ(r.driverId, 12);
    EXPECT_TRUE(r.familyType.isEmpty());
    EXPECT_FALSE(r.firstLevel); // reading stopped at the gap
    EXPECT_FALSE(r.allowAnalogView);
    EXPECT_FALSE(r.allowTextView);
    // The fixture sets the log to EMERG, the level this message is written at.
    EXPECT_EQ(occurrences(logText(),
                          "EMERG  : Optional content not found in .json file (msg: 'In driver 'D', field "
                          "named 'familyType' was not found!')"),
              1u);

    // The same text needs a second token, because the first load succeeded and its record would
    // come from the cache without the file being read again.
    const std::string mandatory = type("_mandatory");
    describe(mandatory, json);
    EXPECT_EQ(loadError(mandatory, true).first, 3);
}

TEST_F(DriverJsonTest, MissingOptionalListsAndUnknownNamesAreLoggedAndSkipped) {
    // Without a driver type table "allowedDrivers" is not read at all.
    const std::string bare = type("_bare");
    describe(bare, "{\"info\": {\"driverName\": \"D\"}, \"allowedDrivers\": [\"X\"]}");
    // Relies on the type table being empty, which is how the other tests leave it.
    const DriverConfigRecord plain = load(bare);
    EXPECT_TRUE(plain.allowedDrivers.empty());
    std::string log = logText();
    EXPECT_EQ(occurrences(log, "Optional tag 'connections' content not found in .json file!"), 1u);
    EXPECT_EQ(occurrences(log, "Optional content not found in .json file ('In driver 'D', field named "
                               "'communicationChannels' was not found!')"),
              1u);
    // Neither the list nor its unknown name is mentioned, so an empty table skips the key without
    // a word. Compare the last check of this test, where a filled table reports the missing list.
    EXPECT_EQ(occurrences(log, "allowedDrivers"), 0u);

    DriverConfigFromJsonCreator::setDriverTypeTable({{L"GMODBUS", 41}});
    const std::string lists = type("_lists");
    describe(lists,
             "{\"info\": {\"driverName\": \"D\"}, \"communicationChannels\": [\"TCP\", \"CAN\", \"GSM\"],"
             " \"connections\": [{\"id\": 1, \"speed\": 9600, \"type\": \"RS\"}],"
             " \"allowedDrivers\": [\"NOPE\", \"GMODBUS\"]}");
    const DriverConfigRecord r = load(lists);
    const std::string missing = type("_missing");
    describe(missing, "{\"info\": {\"driverName\": \"M\"}, \"connections\": []}");
    // Only the log of this load matters. It has to run before the table is emptied, or the absent
    // "allowedDrivers" would go unreported.
    load(missing);
    DriverConfigFromJsonCreator::setDriverTypeTable({});

    // An unknown name is dropped and leaves no gap: three names with CAN in the middle give two
    // codes.
    EXPECT_EQ(r.communicationChannels, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(r.allowedDrivers, (std::vector<int32_t>{41}));
    ASSERT_EQ(r.connections.size(), 1u);
    // As a connection type "RS" is 0, while the same word as a communication channel gives 3 in
    // the first test; the two lists use separate codes.
    EXPECT_EQ(r.connections[0].type, 0);
    // The whole log is read again, with the lines of the first load still in it. The texts counted
    // below occur only in the later descriptions, so a count of 1 belongs to a single load.
    log = logText();
    EXPECT_EQ(occurrences(log,
                          "In driver 'D', in field named 'communicationChannels', communication channel name "
                          "'CAN' is not managed (but it's optional)..."),
              1u);
    EXPECT_EQ(occurrences(log,
                          "In driver 'D', in field named 'allowedDrivers', driver name 'NOPE' is not managed "
                          "(but it's optional)..."),
              1u);
    EXPECT_EQ(occurrences(log, "Element 'speed' was not expected... Care!"), 1u);
    EXPECT_EQ(occurrences(log, "Optional content not found in .json file ('In driver 'M', field named "
                               "'allowedDrivers' was not found!')"),
              1u);
}

TEST_F(DriverJsonTest, TypeTokensThatCouldLeaveTheFolderAreRefused) {
    // Files a climbing token could reach.
    m_root.write("usr/share/telvaro/escape.json", descriptionJson(""));
    // Both files are valid descriptions. A token that did climb to one of them would load and
    // reach ADD_FAILURE, instead of ending in a missing-file error that has the same code 3.
    m_root.write("usr/share/escape.json", descriptionJson(""));
    // Kept as std::wstring because one token contains a null character: its length 5 counts "nul",
    // the null and "x".
    const std::wstring refused[] = {
        L"../escape",
        L"../../escape",
        L"sub/x",
        L"a\\b",
        L"..",
        L"a..b",
        L"",
        L"bad\nline",
        L"tab\t",
        L"del\x7F",
        std::wstring(L"nul\0x", 5),
        L"/usr/share/escape",
    };
    for (const std::wstring& token : refused) {
        XCWString name;
        // The length is passed along, since reading up to the null would cut that token down to
        // "nul".
        name.assignChars(token.data(), static_cast<int32_t>(token.size()));
        // Failures print the length and not the token, which may hold control characters.
        EXPECT_FALSE(isDriverJsonName(name)) << token.size();
        EXPECT_TRUE(driverJsonPath(name).isEmpty()) << token.size();
        try {
            // The load is tried as well as the two helpers, so the refusal is checked at the entry
            // that callers use.
            loadDriverConfigFromJson(name, false);
            ADD_FAILURE() << "loaded a refused token of " << token.size() << " characters";
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            EXPECT_EQ(e.getCode(), 3);
            // Fatal, because building a std::string from a null pointer on the next line would be
            // undefined.
            ASSERT_NE(e.getMessage(), nullptr);
            const std::string message = e.getMessage();
            // Code 3 is shared with other load errors, so the text has to tell them apart. rfind()
            // from position 0 tests for a prefix.
            EXPECT_EQ(message.rfind("Driver type '", 0), 0u) << message;
            EXPECT_NE(message.find("' is not a valid description name!"), std::string::npos) << message;
            // The message quotes the token, yet the line break in "bad\nline" must not come
            // through, so the message stays on one line.
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
    // Real type tokens pass.
    for (const wchar_t* token :
         {L"ZUJUS+", L"RF-MANAGER", L"GMODBUSfromVANTREL", L"gmodbus_families", L"VONODMAX2S"})
        EXPECT_EQ(std::wstring(driverJsonPath(token).data()),
                  std::wstring(L"/usr/share/telvaro/driverJson/") + token + L".json");
}

// Documents of the wrong shape end in a record or a CoreException, never in
// another exception or a crash.
TEST_F(DriverJsonTest, OddDocumentsGiveARecordOrACoreException) {
    // These are well-formed JSON, which describe() confirms with jq; what is wrong is the type of
    // a value, from the root down to single variables and connections.
    const std::string odd[] = {
        "[]",
        "5",
        "\"text\"",
        "{\"info\": \"x\"}",
        "{\"info\": [1, 2]}",
        "{\"info\": {\"driverName\": 5, \"images\": 3}}",
        "{\"modbusBlocks\": 5}",
        "{\"modbusBlocks\": {\"a\": 1}}",
        "{\"modbusBlocks\": [5, \"x\"]}",
        "{\"modbusBlocks\": [{\"vars\": \"x\"}]}",
        "{\"modbusBlocks\": [{\"vars\": [1]}]}",
        "{\"modbusBlocks\": [{\"vars\": [{\"used\": \"NO\"}]}]}",
        "{\"modbusBlocks\": [], \"connections\": 3, \"communicationChannels\": {\"a\": \"RS\"}}",
        "{\"connections\": [5, [], {\"type\": 1}]}",
    };
    int n = 0;
    for (const std::string& json : odd) {
        const std::string token = type("_" + std::to_string(n++));
        describe(token, json);
        try {
            // n was already raised for the token, so the first document loads with optional info,
            // the second with mandatory info, and so on in turn. The record is dropped, as
            // returning one is a good outcome in itself.
            load(token, n % 2 == 0);
        } catch (const Domain::CoreExceptionNS::CoreException&) {
        } catch (...) {
            // The failure is not fatal, so the remaining documents are still tried.
            ADD_FAILURE() << "another exception for " << json;
        }
    }
}
