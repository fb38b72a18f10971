// Scripted SMTP (or silent POP3) server on TCP: one named scenario per fault, a transcript of lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace fakes {

class FakeSmtpServer {
public:
    enum class Scenario {
        Normal,          // greeting, multi-line EHLO with AUTH LOGIN, 250s, 354, 221
        RefuseMailFrom,  // MAIL FROM gets "550 5.7.1 Sender refused"
        RefuseMailFromUtf8,   // MAIL FROM gets "550 5.7.1 Absender abgelehnt: Grüße" in UTF-8
        RefuseMailFromLatin,  // the same in Windows-1252
        RefuseMailFromLong,   // MAIL FROM gets a "550" reply of 60 lines
        RefuseMailFromLongWord, // MAIL FROM gets a "550" reply naming a link of 400 characters
        SplitReplies,    // every reply written in pieces, the greeting of two lines
        SilentAtMail,    // no answer to MAIL FROM
        DropDuringData,  // closes the connection after the first message bytes
        CloseAtData,     // closes the connection on DATA, without a reply
        CloseAfterMessage, // takes the message up to "." and closes without a reply
        SilentAfterMessage, // takes the message up to "." and never answers it
        Silent,          // accepts and never says a word
        AuthRefused,     // AUTH LOGIN ends with "535 5.7.8 Authentication credentials invalid"
        AuthSilent,      // no answer after the password
        FloodEhlo,       // answers EHLO with "250-" lines without end
        FloodNoLineEnd,  // greets with bytes that never end a line
        NoEhlo,          // EHLO gets "502 5.5.1 Unrecognized command", HELO works
        StartTlsRefused, // offers STARTTLS, then answers it "454 4.7.0 TLS not available"
        StartTlsGarbage, // offers STARTTLS, answers 220, then sends no TLS at all
        StartTlsInjected, // offers STARTTLS, answers 220 with a "334" prompt behind it in clear
        PromptUnasked,   // answers EHLO with a "334" prompt for the user name
        PromptAfterEhlo, // answers EHLO and adds a "334" prompt in the same write
        FloodAfterGreeting, // greets, then sends whole "250" replies without end
        FloodAfterEhlo,  // answers EHLO, then sends whole "250" replies without end
        StallInData,     // stops reading after 20 kB of the message, with a small receive buffer
        StallThenTake,   // the same until resumeReading(), then reads on and takes the message if it ends
        QuitRefused,     // answers QUIT with "421 4.3.2 Shutting down"
        TrickleInData,   // reads the message 80 bytes each 100 ms, with a small receive buffer
        SlowLinkInData,  // reads the message 3200 bytes each 100 ms, with a small receive buffer
        FloodAfterMessage, // accepts the message, then sends whole "250" replies without end
        FloodAsFinalReply, // takes the message up to ".", answers it with "250-" lines without end
        OddFinalReply,   // takes the message up to "." and answers it with "xyz queued maybe"
        GoAheadFinalReply, // takes the message up to "." and answers it with "354 go ahead" again
        RefuseMessage,   // takes the message up to "." and refuses it with "554 5.7.1 Message refused"
        ResetInData,     // once the whole message is in its system, reads a piece and resets the connection
        PromptFlood,     // answers AUTH LOGIN with "334" prompts without end
    };

    // Listens on address:port (0: a free port) and serves connections one by one.
    FakeSmtpServer(const QString &address, int port, Scenario scenario);
    ~FakeSmtpServer();

    int port() const { return m_port; }
    int connections() const { return m_connections; }
    // Connections the server has seen end.
    int ended() const { return m_ended; }
    // Writes bytes to the client connected now, outside the script.
    void say(const QByteArray &bytes);
    // Ends the connection of the client connected now, outside the script.
    void endClient();
    // A StallThenTake server reads on.
    void resumeReading();
    // Every command line received (message text excluded), in order.
    QStringList transcript() const;
    // Message texts received between DATA and ".".
    QList<QByteArray> messages() const;
    // Runs on the server's thread for each client, before its greeting: what
    // else happens while the client waits for it.
    void setBeforeGreeting(std::function<void()> hook);

private:
    void serve();
    void session(int fd);
    void reply(int fd, const QByteArray &text);
    // Sends the piece again and again until the client goes or the server stops.
    void flood(int fd, const QByteArray &piece);
    // Records the first bytes the client sends next, as one transcript line.
    void recordWhatFollows(int fd);
    // Takes bytes of the message up to 20 kB; false when the client went first.
    bool takeFirstPiece(int fd, QByteArray &buffer);
    // Takes bytes of the message up to 20 kB, then reads nothing until the client goes.
    void stall(int fd, QByteArray &buffer);
    // Waits until the system holds the whole message, the final "." included, unread.
    void awaitWholeMessage(int fd);
    // Reads at most `step` bytes each 100 ms until the message's end is in.
    void trickle(int fd, QByteArray &buffer, int step);
    void record(const QString &line);

    Scenario m_scenario;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_ended{0};
    std::atomic<int> m_client{-1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_resume{false};
    mutable std::mutex m_lock;
    QStringList m_transcript;
    QList<QByteArray> m_messages;
    std::function<void()> m_beforeGreeting;
    std::thread m_thread;
};

} // namespace fakes
