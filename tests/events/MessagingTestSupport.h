#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "datafiles/XCSystemEventFile.h"
#include "events/EventActionMailQueue.h"
#include "events/EventActionQueue.h"
#include "events/EventActionSmsQueue.h"
#include "events/XCEventMessagingSupport.h"
#include "support/WaitUntil.h"
#include "EventTestSupport.h"

// The messaging view of the set-up for the tests; one object for the whole
// run, as the process queues' threads may still look at it between tests.
class TestMessagingSupport : public XCEventMessagingSupport {
public:
    static TestMessagingSupport& shared() {
        // Created on first use and not deleted, so it stays valid for queue threads even while
        // static objects are being destroyed at exit.
        static TestMessagingSupport* support = new TestMessagingSupport();
        return *support;
    }
    // Puts back the same values as the member initializers below; a default changed in one place
    // has to be changed in the other, or the first test would differ from later ones.
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_account = MailAccount();
        m_program = L"Telvaro";
        m_mailSize = 128;
        m_smsSize = 128;
        m_params.clear();
        m_lists.clear();
    }
    void setAccount(const MailAccount& account) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_account = account;
    }
    void setProgram(const wchar_t* name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_program = name;
    }
    void setSizes(int mail, int sms) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mailSize = mail;
        m_smsSize = sms;
    }
    void addParam(const std::wstring& user, const std::string& type, int item, const std::wstring& value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The three parts form one key, such as "u1|MAIL|2", which userParam must build in exactly
        // the same way. The type is widened character by character, which suits plain ASCII names.
        m_params[user + L"|" + std::wstring(type.begin(), type.end()) + L"|" + std::to_wstring(item)] = value;
    }
    void addList(const std::wstring& id, const std::vector<std::wstring>& entries) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lists[id] = entries;
    }

    // Returns a copy made under the lock, so a queue thread gets a consistent account even if a
    // test replaces it meanwhile.
    MailAccount mailAccount() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_account;
    }
    int mailSizeQueue() const override { return m_mailSize; }
    int smsSizeQueue() const override { return m_smsSize; }
    XCWString programName() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return XCWString(m_program.c_str());
    }
    // On a miss the result is false and value keeps what it held before.
    bool userParam(const XCWString& userId, const char* type, int item, XCWString& value) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string t(type);
        auto it = m_params.find(std::wstring(userId.data()) + L"|" + std::wstring(t.begin(), t.end()) + L"|" +
                                std::to_wstring(item));
        if (it == m_params.end())
            return false;
        value = XCWString(it->second.c_str());
        return true;
    }
    // Mail and phone lists share one map, so an id added with addList is found by both lookups.
    bool mailList(const XCWString& id, std::vector<XCWString>& entries) const override {
        return list(id, entries);
    }
    bool phoneList(const XCWString& id, std::vector<XCWString>& entries) const override {
        return list(id, entries);
    }

private:
    bool list(const XCWString& id, std::vector<XCWString>& entries) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_lists.find(std::wstring(id.data()));
        if (it == m_lists.end())
            return false;
        // Cleared only once the list is found; for an unknown id the caller's entries stay as they
        // were.
        entries.clear();
        for (const std::wstring& e : it->second)
            entries.push_back(XCWString(e.c_str()));
        return true;
    }
    // Mutable because the const lookups lock it as well.
    mutable std::mutex m_mutex;
    MailAccount m_account;
    std::wstring m_program = L"Telvaro";
    int m_mailSize = 128;
    int m_smsSize = 128;
    std::map<std::wstring, std::wstring> m_params;
    std::map<std::wstring, std::vector<std::wstring>> m_lists;
};

// An event fixture with system events saved under "/data/", the test
// messaging support installed and short retries.
class MessagingFixture : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        TestMessagingSupport::shared().reset();
        XCEventMessagingSupport::install(&TestMessagingSupport::shared());
        // Several tests wait until a group has used up its tries, which would take far longer at
        // the 10000 ms that TearDown sets again.
        EventActionQueue::setRetryIntervalMs(300);
        events->setDataPath(XCWString(L"/data/"));
        XmlDocument doc;
        ASSERT_TRUE(doc.parse("<preferences><saveSystemEvents>T</saveSystemEvents></preferences>"));
        events->readPreferences(doc.getRoot());
    }
    // The wait comes first, while the short retry interval still applies and the base fixture is
    // still up, because queued groups may yet run programs and record events. It is an EXPECT, so
    // the clean-up below also happens after a time-out.
    void TearDown() override {
        // The process queues are empty again before the next test.
        EXPECT_TRUE(waitUntil(
            [] {
                return EventActionMailQueue::process().groupCount() == 0 &&
                       EventActionSmsQueue::process().groupCount() == 0;
            },
            60000));
        EventActionQueue::setRetryIntervalMs(10000);
        EventFixture::TearDown();
    }

    // The codes recorded in the system-event file of March 2024.
    std::vector<int> systemEventCodes() {
        std::vector<int> codes;
        XCSystemEventFile f;
        // No file means that no event has been recorded yet; the empty result lets countCode
        // return 0. The fixed name requires the events of a test to be dated March 2024.
        if (!f.open(xw(scratch.at("data/2024/03/systemEvents 03-2024.eve")), true))
            return codes;
        for (int i = 0; i < f.recordCount(); ++i)
            if (f.readRecord(i))
                codes.push_back(f.getCode());
        return codes;
    }
    // Reads the file anew on each call, so it can be polled while a queue thread adds events. The
    // count covers the whole file, not just the events since the last call.
    int countCode(int code) {
        int n = 0;
        for (int c : systemEventCodes())
            n += c == code ? 1 : 0;
        return n;
    }
};
