// A scripted CTI link for the object tests: lines, results per request, and a log of requests.
#pragma once

#include "telephony/com/CApplication.h"

#include <QStringList>
#include <map>
#include <vector>

struct FakeLine {
    int id;
    std::string name, displayName, pickupNumber;
    std::uint32_t access;
    int details2Result = 0;
};

class FakeCtiLink final : public CtiLink {
public:
    // The link of the Application created last.
    static inline FakeCtiLink *last = nullptr;
    // The application argument is ignored. Ownership goes to the caller, and last stays a raw
    // pointer that is valid only while that unique_ptr lives.
    static std::unique_ptr<CtiLink> make(pylonex::CApplication &)
    {
        auto link = std::make_unique<FakeCtiLink>();
        last = link.get();
        return link;
    }
    ~FakeCtiLink() override
    {
        // Clears last only if this is still the newest link, so destroying an older link does not
        // forget a newer one.
        if (last == this)
            last = nullptr;
    }

    std::vector<FakeLine> lines;
    int connectResult = 0;
    // LastLoginResult reports -1 unless a test sets this.
    int loginResult = -1;
    // Result of a request by its name ("LINEOPEN"); 0 when not set.
    std::map<std::string, int> results;
    QStringList log;
    std::string server;
    int port = 0;
    int userMessageId = 0;
    std::string userMessage;
    int messageCount = 0;
    bool stopped = false;

    void SetServer(const std::string &host, int p) override { server = host, port = p; }
    void SetLogin(const std::string &user, const std::string &password) override
    {
        // The password is logged as given, so a test can check the pair: "LOGIN ann pw".
        log << QString::fromStdString("LOGIN " + user + " " + password);
    }
    int Connect(int) override
    {
        log << "CONNECT";
        return connectResult;
    }
    std::string Server() const override { return server; }
    int Port() const override { return port; }
    int LastLoginResult() const override { return loginResult; }
    int FirstLineId() override
    {
        index_ = 0;
        return NextLineId();
    }
    // With lines {11, 12}: FirstLineId gives 11, NextLineId gives 12, then -1 for every later
    // call.
    int NextLineId() override { return index_ < lines.size() ? lines[index_++].id : -1; }
    int LineDetails2(int lineId, std::string &name, std::string &display, std::string &pickup,
                     std::uint32_t &access) override
    {
        for (const auto &l : lines)
            if (l.id == lineId) {
                name = l.name, display = l.displayName, pickup = l.pickupNumber, access = l.access;
                return l.details2Result;
            }
        // An unknown id returns -1 and leaves all four outputs untouched.
        return -1;
    }
    int LineOpen(int line) override { return request("LINEOPEN", line); }
    int LineClose(int line) override { return request("LINECLOSE", line); }
    int LineNewCalls(int line) override { return request("LINENEWCALLS", line); }
    int LineMakeCall(int line, const std::string &number, int format) override
    {
        return request("LINEMAKECALL", line, number, format);
    }
    int LineSwapHold(int line, int call) override { return request("LINESWAPHOLD", line, call); }
    int LineMergeCalls(int line, int c1, int c2) override { return request("LINEMERGECALLS", line, c1, c2); }
    int LineGetActiveCall(int line) override { return request("LINEGETACTIVECALL", line); }
    int LineAnswerCall(int line, int call) override { return request("LINEANSWERCALL", line, call); }
    int LineDropCall(int line, int call) override { return request("LINEDROPCALL", line, call); }
    int LineRedirectCall(int line, int call, const std::string &number, int format) override
    {
        return request("LINEREDIRECTCALL", line, call, number, format);
    }
    int LineConference(int line, const std::string &number, int format) override
    {
        return request("LINECONFERENCE", line, number, format);
    }
    int GetNumUserMessages(int &count) override
    {
        // count is set before the scripted result is looked up, so it is filled even when the
        // result is a failure.
        count = messageCount;
        return request("GETNUMUSERMESSAGES");
    }
    int GetNextUserMessage(int &id, std::string &text) override
    {
        id = userMessageId, text = userMessage;
        return request("GETNEXTUSERMESSAGE");
    }
    int DeleteUserMessage(int id) override { return request("DELETEUSERMESSAGE", id); }
    int SendUserMessage(const std::string &text, const std::string &phone) override
    {
        return request("SENDUSERMESSAGE", text, phone);
    }
    void Stop() override { stopped = true; }
    void DisconnectAll() override { log << "DISCONNECT"; }

private:
    static QString word(int v) { return QString::number(v); }
    static QString word(const std::string &s) { return QString::fromStdString(s); }
    // request("LINEMAKECALL", 11, "0301", 0) logs "LINEMAKECALL 11 0301 0". The result is looked
    // up by name only, so every call of one request gets the same result whatever its arguments.
    template <class... A> int request(const char *name, const A &...args)
    {
        QStringList words{name};
        ((words << word(args)), ...);
        log << words.join(' ');
        auto it = results.find(name);
        return it == results.end() ? 0 : it->second;
    }
    // Cursor of FirstLineId and NextLineId into lines.
    std::size_t index_ = 0;
};
