#include "support/XmllintDocument.h"

#include "support/ExecWatch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/RunProgram.h"
#include "support/WaitUntil.h"

extern char** environ;

namespace {

const char kLintXmllint[] = "/usr/bin/xmllint";
const char kLintPrompt[] = "/ > ";
const char kLintStringShown[] = "Object is a string : ";
const char kLintNumberShown[] = "Object is a number : ";
const char kLintBooleanShown[] = "Object is a Boolean : ";
const char kLintNodeSetShown[] = "Object is a Node Set :";
const char kLintTrue[] = "Object is a Boolean : true\n";
// The shell reads a line of at most 499 bytes and keeps at most 399 bytes
// of its argument; longer questions go to a separate run.
const size_t kLintLongestArgument = 380;
// Longer strings are read in pieces of this many characters (at most 36
// bytes, below the 40 bytes after which the shell cuts a string).
const int kLintPieceCharacters = 9;
// A string of more characters costs more questions than a separate run.
const int kLintLongestPiecedString = 900;
// How many documents keep their shell.
const size_t kLintKeptDocuments = 4;
const int kLintAnswerCeilingMs = 60000;

bool lintStartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

bool lintEndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An argument the shell takes whole: one line, not blank, short enough.
bool shellTakes(const std::string& argument) {
    if (argument.empty() || argument.size() > kLintLongestArgument)
        return false;
    if (argument.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
        return false;
    return argument.find_first_not_of(" \t") != std::string::npos;
}

int lintHexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a string as the shell shows it: a byte above 127 reads
// "#XX", every blank a space. doubtful tells whether the shown form could
// stand for other bytes as well (a blank may have been a tab or a line
// end, "#C3" may have been those three characters). With literalHashes
// every "#" is read as itself.
std::string shownBytes(const std::string& shown, bool& doubtful, bool literalHashes = false) {
    std::string out;
    doubtful = false;
    for (size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == ' ')
            doubtful = true;
        if (c == '#') {
            doubtful = true;
            const int high = i + 2 < shown.size() ? lintHexDigit(shown[i + 1]) : -1;
            const int low = i + 2 < shown.size() ? lintHexDigit(shown[i + 2]) : -1;
            if (!literalHashes && high >= 8 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The XPath literal of the bytes (concat() where both quotes occur).
std::string xpathLiteral(const std::string& bytes) {
    if (bytes.find('\'') == std::string::npos)
        return "'" + bytes + "'";
    if (bytes.find('"') == std::string::npos)
        return "\"" + bytes + "\"";
    std::string out = "concat('";
    for (char c : bytes) {
        if (c == '\'')
            out += "', \"'\", '";
        else
            out += c;
    }
    return out + "')";
}

// The first line of the text, without its line end.
std::string lintFirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

void lintIgnoresBrokenPipes() {
    static const bool once = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)once;
}

} // namespace

XmllintDocument::XmllintDocument(const std::string& xml) : m_xml(xml), m_owner(getpid()) {
    lintIgnoresBrokenPipes();
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/xmllint-document-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0)
        return;
    size_t written = 0;
    while (written < xml.size()) {
        const ssize_t put = write(fd, xml.data() + written, xml.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        written += static_cast<size_t>(put);
    }
    const bool complete = close(fd) == 0 && written == xml.size();

    // A shell that does not reach exec (see ExecWatch) is started again.
    for (int attempt = 0; complete && m_pid < 0 && attempt < 3; ++attempt)
        spawnShell(path);
    // The shell has read the document once it shows its first prompt.
    std::string greeting;
    if (m_pid > 0 && exchange(std::string(), kLintPrompt, greeting))
        m_loaded = true;
    else
        stop();
    unlink(path.c_str());
}

void XmllintDocument::spawnShell(const std::string& path) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    ExecWatch watch;
    const char* argv[] = {kLintXmllint, "--shell", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // What the shell says of a document it refuses is the business of
    // whoever asks xmllint again; the answers come on stdout.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, kLintXmllint, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0 || !watch.reachedExec(pid, kLintXmllint)) {
        close(in[1]);
        close(out[0]);
        return;
    }
    m_pid = pid;
    m_toShell = in[1];
    m_fromShell = out[0];
}

XmllintDocument::~XmllintDocument() {
    stop();
}

void XmllintDocument::stop() {
    if (m_toShell >= 0)
        close(m_toShell);
    if (m_fromShell >= 0)
        close(m_fromShell);
    m_toShell = -1;
    m_fromShell = -1;
    // A child made by fork() shares the object but not the shell.
    if (m_pid > 0 && getpid() == m_owner) {
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = -1;
}

bool XmllintDocument::exchange(const std::string& lines, const std::string& terminator, std::string& output) {
    output.clear();
    if (m_pid <= 0)
        return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs(kLintAnswerCeilingMs));
    size_t written = 0;
    while (written < lines.size() || !lintEndsWith(output, terminator)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const bool writing = written < lines.size();
        pollfd fds[2] = {{m_fromShell, POLLIN, 0}, {m_toShell, POLLOUT, 0}};
        const int n = poll(fds, writing ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        if (fds[0].revents != 0) {
            char buffer[4096];
            const ssize_t got = read(m_fromShell, buffer, sizeof buffer);
            if (got > 0)
                output.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
        if (writing && fds[1].revents != 0) {
            const ssize_t put = write(m_toShell, lines.data() + written, lines.size() - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            else if (put < 0 && errno != EINTR && errno != EAGAIN)
                break;
        }
    }
    if (written == lines.size() && lintEndsWith(output, terminator))
        return true;
    stop();
    return false;
}

bool XmllintDocument::askXpath(const std::string& expression, std::string& dump) {
    if (!shellTakes(expression))
        return false;
    // Every line of the shown result starts with a word, a number or
    // blanks, and a shown string has no line end: only the prompt after
    // the result follows a line end with "/ > ".
    if (!exchange("xpath " + expression + "\n", std::string("\n") + kLintPrompt, dump))
        return false;
    dump.resize(dump.size() - (sizeof kLintPrompt - 1));
    return true;
}

XmllintXpathAnswer XmllintDocument::xpath(const std::string& expression) {
    XmllintXpathAnswer answer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_pid > 0 && rebuild(expression, answer) == Rebuilt::Done) {
            answer.fromShell = true;
            return answer;
        }
    }
    return xmllintXpathRun(m_xml, expression);
}

XmllintDocument::Rebuilt XmllintDocument::rebuild(const std::string& expression, XmllintXpathAnswer& out) {
    std::string dump;
    if (!askXpath(expression, dump))
        return Rebuilt::Unsure;
    const std::string shown = lintFirstLine(dump);
    if (shown == "Object is empty (NULL)") {
        // The expression did not evaluate: xmllint --xpath fails as well.
        out.succeeded = false;
        out.output.clear();
        return Rebuilt::Done;
    }
    if (lintStartsWith(shown, kLintBooleanShown)) {
        const std::string value = shown.substr(sizeof kLintBooleanShown - 1);
        if (value != "true" && value != "false")
            return Rebuilt::Unsure;
        out.succeeded = true;
        out.output = value + "\n";
        return Rebuilt::Done;
    }
    if (lintStartsWith(shown, kLintNumberShown)) {
        // Both print NaN, Infinity, -Infinity and "%0g" alike; the shell
        // shows -0 as 0, so the sign of a zero is asked through 1 div it.
        std::string value = shown.substr(sizeof kLintNumberShown - 1);
        if (value.empty())
            return Rebuilt::Unsure;
        if (value == "0") {
            std::string inverse;
            if (!askXpath("1 div (" + expression + ")", inverse))
                return Rebuilt::Unsure;
            if (inverse == std::string(kLintNumberShown) + "-Infinity\n")
                value = "-0";
            else if (inverse != std::string(kLintNumberShown) + "Infinity\n")
                return Rebuilt::Unsure;
        }
        out.succeeded = true;
        out.output = value + "\n";
        return Rebuilt::Done;
    }
    if (lintStartsWith(shown, kLintStringShown)) {
        std::string text;
        if (rebuildString(expression, shown.substr(sizeof kLintStringShown - 1), text) != Rebuilt::Done)
            return Rebuilt::Unsure;
        out.succeeded = true;
        out.output = text + "\n";
        return Rebuilt::Done;
    }
    if (shown == kLintNodeSetShown)
        return rebuildNodeSet(expression, dump, out);
    return Rebuilt::Unsure;
}

XmllintDocument::Rebuilt XmllintDocument::rebuildString(const std::string& expression,
                                                        const std::string& shown, std::string& out) {
    // The shell shows the first 40 bytes of a longer string and "...".
    if (lintEndsWith(shown, "..."))
        return rebuildLongString(expression, out);
    return confirmString("(" + expression + ")", shown, out);
}

XmllintDocument::Rebuilt XmllintDocument::confirmString(const std::string& expression,
                                                        const std::string& shown, std::string& out) {
    bool doubtful = false;
    out = shownBytes(shown, doubtful);
    if (!doubtful)
        return Rebuilt::Done;
    // The string is the one whose equality the shell confirms: "#XX" read
    // as a byte first, then as itself.
    std::string same;
    if (!askXpath(expression + " = " + xpathLiteral(out), same))
        return Rebuilt::Unsure;
    if (same == kLintTrue)
        return Rebuilt::Done;
    const std::string literal = shownBytes(shown, doubtful, true);
    if (literal == out || !askXpath(expression + " = " + xpathLiteral(literal), same) || same != kLintTrue)
        return Rebuilt::Unsure;
    out = literal;
    return Rebuilt::Done;
}

XmllintDocument::Rebuilt XmllintDocument::rebuildLongString(const std::string& expression, std::string& out) {
    std::string dump;
    if (!askXpath("string-length(" + expression + ")", dump) || !lintStartsWith(dump, kLintNumberShown))
        return Rebuilt::Unsure;
    const std::string digits = lintFirstLine(dump).substr(sizeof kLintNumberShown - 1);
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
        return Rebuilt::Unsure;
    const int length = std::atoi(digits.c_str());
    if (length > kLintLongestPiecedString)
        return Rebuilt::Unsure;
    out.clear();
    for (int first = 1; first <= length; first += kLintPieceCharacters) {
        const std::string piece = "substring(" + expression + "," + std::to_string(first) + "," +
                                  std::to_string(kLintPieceCharacters) + ")";
        if (!askXpath(piece, dump) || !lintStartsWith(dump, kLintStringShown))
            return Rebuilt::Unsure;
        std::string bytes;
        if (confirmString(piece, lintFirstLine(dump).substr(sizeof kLintStringShown - 1), bytes) !=
            Rebuilt::Done)
            return Rebuilt::Unsure;
        out += bytes;
    }
    return Rebuilt::Done;
}

XmllintDocument::Rebuilt XmllintDocument::rebuildNodeSet(const std::string& expression,
                                                         const std::string& dump, XmllintXpathAnswer& out) {
    // "Set contains N nodes:", then per node a line "<i>  <KIND> ..."
    // (deeper lines start with blanks).
    std::vector<std::string> kinds;
    size_t at = dump.find('\n');
    const std::string counted = lintFirstLine(dump.substr(at + 1));
    int count = -1;
    if (counted == "NodeSet is NULL !")
        count = 0;
    else if (lintStartsWith(counted, "Set contains ") && lintEndsWith(counted, " nodes:"))
        count = std::atoi(counted.c_str() + 13);
    if (count < 0)
        return Rebuilt::Unsure;
    if (count == 0) {
        // xmllint --xpath refuses an empty set.
        out.succeeded = false;
        out.output.clear();
        return Rebuilt::Done;
    }
    for (at = dump.find('\n', at + 1); at != std::string::npos && at + 1 < dump.size();
         at = dump.find('\n', at + 1)) {
        const std::string line = dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        const size_t kind = line.find_first_not_of("0123456789 ");
        if (std::atoi(line.c_str()) != static_cast<int>(kinds.size()) + 1 || kind == std::string::npos)
            return Rebuilt::Unsure;
        kinds.push_back(line.substr(kind, line.find(' ', kind) - kind));
    }
    if (static_cast<int>(kinds.size()) != count)
        return Rebuilt::Unsure;
    // Elements, attributes and text print alike through the shell's cat
    // (indented where an element holds elements only, which shows as a
    // line end); other kinds print otherwise.
    for (const std::string& kind : kinds)
        if (kind != "ELEMENT" && kind != "ATTRIBUTE" && kind != "TEXT")
            return Rebuilt::Unsure;
    if (!shellTakes("cat " + expression))
        return Rebuilt::Unsure;
    // cat's output may hold anything the document holds; a question that
    // shows a string of its own marks its end.
    const std::string mark = "answer-end-" + std::to_string(++m_marks);
    const std::string terminator = std::string(kLintPrompt) + kLintStringShown + mark + "\n" + kLintPrompt;
    std::string printed;
    if (!exchange("cat " + expression + "\nxpath '" + mark + "'\n", terminator, printed))
        return Rebuilt::Unsure;
    printed.resize(printed.size() - terminator.size());
    // Each node: " -------\n", the node, "\n".
    const std::string rule = " -------\n";
    std::vector<size_t> rules;
    for (size_t r = printed.find(rule); r != std::string::npos; r = printed.find(rule, r + 1))
        rules.push_back(r);
    if (static_cast<int>(rules.size()) != count || rules[0] != 0)
        return Rebuilt::Unsure;
    std::string text;
    for (size_t i = 0; i < rules.size(); ++i) {
        const size_t begin = rules[i] + rule.size();
        const size_t end = i + 1 < rules.size() ? rules[i + 1] : printed.size();
        if (end <= begin || printed[end - 1] != '\n')
            return Rebuilt::Unsure;
        const std::string node = printed.substr(begin, end - begin);
        if (kinds[i] == "ELEMENT" && node.find('\n') != node.size() - 1)
            return Rebuilt::Unsure;
        text += node;
    }
    out.succeeded = true;
    out.output = text;
    return Rebuilt::Done;
}

XmllintXpathAnswer xmllintXpathRun(const std::string& xml, const std::string& expression) {
    const ProgramResult r = runProgram({kLintXmllint, "--xpath", expression, "-"}, xml);
    XmllintXpathAnswer answer;
    answer.succeeded = r.started && !r.timedOut && r.exitCode == 0;
    answer.output = r.output;
    return answer;
}

namespace {

struct KeptDocument {
    std::string xml;
    std::shared_ptr<XmllintDocument> document;
};

std::mutex& keptLock() {
    static std::mutex lock;
    return lock;
}

// The most recently asked first.
std::list<KeptDocument>& keptDocuments() {
    static std::list<KeptDocument> kept;
    return kept;
}

} // namespace

std::shared_ptr<XmllintDocument> xmllintDocument(const std::string& xml) {
    {
        std::lock_guard<std::mutex> hold(keptLock());
        std::list<KeptDocument>& kept = keptDocuments();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->xml == xml) {
                kept.splice(kept.begin(), kept, it);
                return it->document;
            }
    }
    // Started outside the lock: another thread may start one for the same
    // text meanwhile, which costs a process but answers the same.
    auto document = std::make_shared<XmllintDocument>(xml);
    std::shared_ptr<XmllintDocument> dropped;
    {
        std::lock_guard<std::mutex> hold(keptLock());
        std::list<KeptDocument>& kept = keptDocuments();
        kept.push_front(KeptDocument{xml, document});
        if (kept.size() > kLintKeptDocuments) {
            dropped = kept.back().document;
            kept.pop_back();
        }
    }
    return document;
}

XmllintXpathAnswer xmllintXpath(const std::string& xml, const std::string& expression) {
    return xmllintDocument(xml)->xpath(expression);
}

bool xmllintAccepts(const std::string& xml) {
    // The shell starts on a document xmllint parsed, as --noout accepts it;
    // a document the shell did not read is asked about again.
    if (xmllintDocument(xml)->loaded())
        return true;
    const ProgramResult r = runProgram({kLintXmllint, "--noout", "-"}, xml);
    return r.started && r.exitCode == 0;
}
