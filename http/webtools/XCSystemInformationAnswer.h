#pragma once

class XCProcessHttpRequest;

// The system information a client needs to start, as XML ("information.xml"
// of the system service): the program, its addresses, the client options
// and start resource of the requesting user, the application's client
// preferences and the installed languages. shortMode=T leaves out the
// addresses and the preferences, languages=F the languages. The modem PIN
// is never written. The system right is needed.
int writeSystemInformationXml(XCProcessHttpRequest& request);
