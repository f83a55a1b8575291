#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

// What `xmllint --xpath EXPRESSION -` does with a document: whether it
// succeeded (exit status 0) and its standard output, byte for byte.
// fromShell tells whether the answer was rebuilt from a kept xmllint shell
// rather than taken from a separate xmllint run.
struct XmllintXpathAnswer {
    bool succeeded = false;
    std::string output;
    bool fromShell = false;
};

// One document loaded once into an `xmllint --shell` process that stays
// while the tests ask their questions, so that xmllint stays the reader of
// every answer without a process per question.
//
// The shell prints its results in a debugging form: node sets as a list of
// node kinds, strings cut after 40 bytes with blanks as spaces and bytes
// above 127 as "#XX", -0 as 0. Each answer is rebuilt into the exact text
// `xmllint --xpath` prints, with follow-up questions to the same shell
// where the first form leaves a doubt (an equality test of the rebuilt
// string, the string in short pieces, the sign of a zero, each node of a
// set printed on its own). Where a doubt remains (a node kind whose
// printing differs, an element the shell prints indented, a line too long
// for the shell) the question goes to a separate `xmllint --xpath` run.
class XmllintDocument {
public:
    explicit XmllintDocument(const std::string& xml);
    ~XmllintDocument();
    XmllintDocument(const XmllintDocument&) = delete;
    XmllintDocument& operator=(const XmllintDocument&) = delete;

    // The answer of `xmllint --xpath expression -` for the document.
    XmllintXpathAnswer xpath(const std::string& expression);
    // The shell read the document: xmllint parsed it, as `xmllint --noout`
    // would (false also when the shell could not be started).
    bool loaded() const { return m_loaded; }
    // The shell's process id while it runs, else -1.
    pid_t shellPid() const { return m_pid; }

private:
    enum class Rebuilt { Done, Unsure };
    Rebuilt rebuild(const std::string& expression, XmllintXpathAnswer& out);
    Rebuilt rebuildString(const std::string& expression, const std::string& shown, std::string& out);
    // The string the shell shows for expression, confirmed by an equality
    // test where the shown form leaves a doubt.
    Rebuilt confirmString(const std::string& expression, const std::string& shown, std::string& out);
    Rebuilt rebuildLongString(const std::string& expression, std::string& out);
    Rebuilt rebuildNodeSet(const std::string& expression, const std::string& dump, XmllintXpathAnswer& out);
    // Sends the command lines and reads the shell's output until it ends
    // with terminator; false (and the shell stopped) when the shell ended
    // or did not answer within the ceiling.
    bool exchange(const std::string& lines, const std::string& terminator, std::string& output);
    // The output of one xpath command of the shell, without its prompt.
    bool askXpath(const std::string& expression, std::string& dump);
    // Starts `xmllint --shell` on the document in path; m_pid stays -1 when
    // it could not be started or did not reach exec.
    void spawnShell(const std::string& path);
    void stop();

    const std::string m_xml;
    std::mutex m_lock;
    pid_t m_pid = -1;
    pid_t m_owner = -1;
    int m_toShell = -1;
    int m_fromShell = -1;
    bool m_loaded = false;
    unsigned m_marks = 0;
};

// The answer of `xmllint --xpath expression -` for the document text,
// from a shell kept for the last few documents asked about (safe to call
// from several threads).
XmllintXpathAnswer xmllintXpath(const std::string& xml, const std::string& expression);

// The same answer from a separate `xmllint --xpath expression -` run.
XmllintXpathAnswer xmllintXpathRun(const std::string& xml, const std::string& expression);

// `xmllint --noout -` accepts the document text (exit status 0).
bool xmllintAccepts(const std::string& xml);

// The kept shell of the document text, started when it is not kept yet.
std::shared_ptr<XmllintDocument> xmllintDocument(const std::string& xml);
