// Normalisation of the paths of served files: no ".." and no hidden name
// ever passes.
#include "http/server/sendStaticFile.h"

#include "foundation/text/XCStringT.h"

#include <gtest/gtest.h>

TEST(normalizeUrlPath, DropsSlashesAndDotStepsAndRefusesOtherDotNames) {
    const struct {
        const char* path;
        bool accepted;
        const char* normal;
    } cases[] = {
        {"/html5/index.html", true, "html5/index.html"},
        {"html5//js///app.js", true, "html5/js/app.js"},
        {"//html5/", true, "html5/"},
        {"/html5/./img/./a.png", true, "html5/img/a.png"},
        {"/html5/a.b.c", true, "html5/a.b.c"},
        {"/html5/x..y", true, "html5/x..y"},
        {"", true, ""},
        {"/html5/../etc/passwd", false, ""},
        {"/html5/..", false, ""},
        {"/html5/.", false, ""},
        {"/html/.hidden", false, ""},
        {"/html5/.../x", false, ""},
        {"/html5/img/../../x", false, ""},
        {"/../x", false, ""},
    };
    for (const auto& c : cases) {
        XCString out("previous");
        EXPECT_EQ(normalizeUrlPath(XCString(c.path), out), c.accepted) << c.path;
        EXPECT_STREQ(out.data(), c.normal) << c.path;
    }
}
