// The answers rebuilt from a kept xmllint shell are the text a separate
// `xmllint --xpath` run prints, and the shell answers what it can answer
// with certainty (the rest goes to a separate run).

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/XmllintDocument.h"

namespace {

// Elements, attributes, text with entities, non-ASCII text, numbers of
// every form, blanks other than spaces, a text that reads like the shell's
// form of a non-ASCII byte, both quotes, and strings longer than the
// shell shows.
const char kShellAnswersPlain[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<varsViewer><item id=\"1\" name=\"a &amp; b &lt;c&gt; &quot;d&quot;\"><size>24</size>"
    "<text>h\xC3\xA9llo &lt;w&gt; \xE2\x82\xAC &amp;</text></item>"
    "<item id=\"2\"><size>-3.5</size><sub>t</sub><sub/></item>"
    "<long>abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz 0123456789</long>"
    "<longu>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC #41 ##FF abcdefghijklmnopqrstuvwxyz "
    "\xF0\x9F\x94\x8C plug 'x' \"y\" end</longu>"
    "<tab>a&#9;b</tab><nl>x&#10;y</nl><hash>#C3#A9</hash><hashes>#C3#A9 \xC3\xA9</hashes><dots>ab...</dots>"
    "<b39>abcdefghijklmnopqrstuvwxyz0123456789abc</b39><b40>abcdefghijklmnopqrstuvwxyz0123456789abcd</b40>"
    "<quotes>it's \"q\"</quotes><empty/><big>1234567</big><frac>0.1</frac><tiny>0.000001</tiny>"
    "</varsViewer>";

const char kShellAnswersNamespaced[] =
    "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:a p:x=\"1\">v<![CDATA[<c>]]></p:a><!--c--><e/>"
    "<f>x\ny</f></r>";

const char kShellAnswersBroken[] = "<a><b></a>";

struct XmllintShellCase {
    const char* document;
    std::string expression;
    // The shell's answer is certain (else a separate run answers).
    bool fromShell;
};

std::vector<XmllintShellCase> xmllintShellCases() {
    const char* plain = kShellAnswersPlain;
    const char* spaced = kShellAnswersNamespaced;
    std::string longUnion = "count(//item";
    while (longUnion.size() < 400)
        longUnion += " | //item";
    longUnion += ")";
    return {
        // Numbers: integers, zeros of both signs, decimals, NaN, infinities,
        // the exponent forms.
        {plain, "count(//item)", true},
        {plain, "count(//nothing)", true},
        {plain, "-count(//nothing)", true},
        {plain, "number(//item[2]/size)", true},
        {plain, "number(//item[1]/size) div 7", true},
        {plain, "//big * 1", true},
        {plain, "//big * 1000000000000", true},
        {plain, "number(//tiny)", true},
        {plain, "number(//frac) * 3", true},
        {plain, "0 div 0", true},
        {plain, "1 div 0", true},
        {plain, "-1 div 0", true},
        {plain, "number(//text)", true},
        // Booleans.
        {plain, "boolean(//item)", true},
        {plain, "//item/size = 24", true},
        {plain, "not(//item)", true},
        // Strings: plain, empty, with blanks, entities, non-ASCII, both
        // quotes, longer than the shell shows.
        {plain, "name(/*)", true},
        {plain, "name(//item[2]/*[2])", true},
        {plain, "string(//big)", true},
        {plain, "string(//nothing)", true},
        {plain, "string(//item[1]/text)", true},
        {plain, "string(//item[1]/@name)", true},
        {plain, "string(//quotes)", true},
        {plain, "string(//dots)", true},
        {plain, "string(//b39)", true},
        {plain, "string(//b40)", true},
        {plain, "string(//long)", true},
        {plain, "string(//longu)", true},
        {plain, "concat(//item[1]/@id, '|', //item[2]/size, ' ', name(//empty))", true},
        {plain, "substring-after(//item[1]/@name, '&')", true},
        // A text that reads as the shell's form of non-ASCII bytes.
        {plain, "string(//hash)", true},
        // A tab, a line end and a text that reads as the shell's form of a
        // non-ASCII byte beside that byte cannot be told from what the
        // shell shows.
        {plain, "string(//tab)", false},
        {plain, "string(//nl)", false},
        {plain, "string(//hashes)", false},
        {plain, "string(/)", false},
        // Node sets: attributes, text, an element of text, the empty set;
        // an element of elements and the document print otherwise in the
        // shell.
        {plain, "//item/@id", true},
        {plain, "//item[1]/@name", true},
        {plain, "//sub/text()", true},
        {plain, "//item[1]/text | //sub | //big/text() | //item/@id", true},
        {plain, "//size", true},
        {plain, "//nothing", true},
        {plain, "//item[2]", false},
        {plain, "/", false},
        // Expressions xmllint rejects.
        {plain, "count(", true},
        {plain, "//item[", true},
        {plain, "no-such-function()", true},
        // Questions the shell cannot take on one line.
        {plain, longUnion, false},
        {plain, "count(//item)\n+ 1", false},
        // Namespaces, CDATA, comments.
        {spaced, "namespace-uri(/*)", true},
        {spaced, "count(//namespace::*)", true},
        {spaced, "//@*", true},
        {spaced, "//*[local-name()='e']", true},
        {spaced, "//*[local-name()='a']", true},
        {spaced, "string(//*[local-name()='a'])", true},
        {spaced, "//*[local-name()='f']", false},
        {spaced, "//*[local-name()='f']/text()", true},
        {spaced, "//*[local-name()='a']/node()", false},
        {spaced, "//comment()", false},
        {spaced, "//namespace::*", false},
        // A document xmllint refuses: every question goes to a separate run.
        {kShellAnswersBroken, "count(//a)", false},
    };
}

std::string xmllintShellCaseName(const XmllintShellCase& c) {
    const char* which = c.document == kShellAnswersPlain        ? "plain"
                        : c.document == kShellAnswersNamespaced ? "namespaced"
                                                                : "broken";
    return std::string(which) + ": " + c.expression;
}

} // namespace

TEST(XmllintShellAnswers, EveryAnswerIsTheTextOfASeparateRun) {
    for (const XmllintShellCase& c : xmllintShellCases()) {
        SCOPED_TRACE(xmllintShellCaseName(c));
        const XmllintXpathAnswer separate = xmllintXpathRun(c.document, c.expression);
        const XmllintXpathAnswer kept = xmllintDocument(c.document)->xpath(c.expression);
        EXPECT_EQ(separate.succeeded, kept.succeeded);
        EXPECT_EQ(separate.output, kept.output);
        EXPECT_EQ(c.fromShell, kept.fromShell);
        EXPECT_FALSE(separate.fromShell);
    }
}

TEST(XmllintShellAnswers, AcceptsWhatXmllintAccepts) {
    for (const char* document :
         {kShellAnswersPlain, kShellAnswersNamespaced, kShellAnswersBroken, "", "<a>"}) {
        SCOPED_TRACE(document);
        const ProgramResult noout = runProgram({"/usr/bin/xmllint", "--noout", "-"}, document);
        ASSERT_TRUE(noout.started);
        EXPECT_EQ(noout.exitCode == 0, xmllintAccepts(document));
    }
    EXPECT_TRUE(xmllintDocument(kShellAnswersPlain)->loaded());
    EXPECT_FALSE(xmllintDocument(kShellAnswersBroken)->loaded());
}

TEST(XmllintShellAnswers, TheLastDocumentsKeepTheirShellAndADroppedOneEndsIt) {
    const std::string first = "<a><b>1</b></a>";
    std::shared_ptr<XmllintDocument> kept = xmllintDocument(first);
    ASSERT_TRUE(kept->loaded());
    EXPECT_EQ(kept, xmllintDocument(first));
    EXPECT_EQ("1", xmlXpath(first, "string(/a/b)"));
    const pid_t shell = kept->shellPid();
    ASSERT_GT(shell, 0);
    // Other documents push it out of the kept ones; the last holder ends
    // its shell.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::to_string(i), xmlXpath("<n>" + std::to_string(i) + "</n>", "string(/n)"));
    EXPECT_NE(kept, xmllintDocument(first));
    EXPECT_EQ(0, kill(shell, 0));
    kept.reset();
    errno = 0;
    EXPECT_EQ(-1, kill(shell, 0));
    EXPECT_EQ(ESRCH, errno);
}

TEST(XmllintShellAnswers, ThreadsAskingAboutTheSameDocumentsGetTheirOwnAnswers) {
    std::vector<std::string> documents;
    for (int i = 0; i < 6; ++i)
        documents.push_back("<d><v>" + std::to_string(i) + "</v><w>" +
                            std::string(static_cast<size_t>(i + 1), 'x') + "</w></d>");
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&documents, &failures, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < documents.size(); ++i) {
                    const size_t d = (i + t) % documents.size();
                    if (xmlXpath(documents[d], "string(/d/v)") != std::to_string(d) ||
                        xmlXpath(documents[d], "string-length(/d/w)") != std::to_string(d + 1))
                        failures[t] += "document " + std::to_string(d) + " answered wrong; ";
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ("", failure);
}
