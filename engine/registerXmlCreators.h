#pragma once

// Registers every device model's view, selection and set-up builders in the
// per-device-type callback table (views/framework/DriverTable.h). The start-up
// calls it once, after the application is loaded and before the HTTP server
// starts; a further call (a reload) registers nothing again.
void registerXmlCreators();
