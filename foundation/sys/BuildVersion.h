#pragma once

// The version of this build of the server ("4.29.0"), as the build
// defines it once (the project's version in CMakeLists.txt): the HTTP
// server's banner, the system information and the RSS channel's generator
// say it, and the package of the build is named after it.
//
// The configuration files keep a version of their own (the application's
// "4.29.0", up to which the start upgrades an older one), which a new build
// does not change.
const char* buildVersion();
const wchar_t* buildVersionWide();
