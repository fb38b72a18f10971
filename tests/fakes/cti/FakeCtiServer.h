// FakeCtiServer: a scripted TAPI server speaking the CTI text protocol, for tests and benchmarks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Listens on one loopback address (by default <ARDENA_TEST_NET>.7) and answers
// every request line "<CTICMD><REQUEST>NAME</REQUEST>...<ID>n</ID></CTICMD>" with
// "<CTICMD><RESPONSE>NAME</RESPONSE>fields<ID>n</ID></CTICMD>", n echoed as received.
// Out of the box it plays a server with a configurable set of lines:
//   GETSERVERVERSION  VERSION 5 and a fresh 16-byte SERVERAUTH challenge
//   SETCLIENTAUTH     REPLY 0; with CheckClientAuth, REPLY 1 unless CLIENTAUTH is
//                     the challenge under the two-key cipher and the given key
//   LOGIN             REPLY 0
//   NUMLINES          the number of lines
//   LINEDETAILS       the line at INDEX, or REPLY 0x80000049 past the end
//   anything else     REPLY 0
// Script replaces any of these per request name. Every received line is recorded.
class FakeCtiServer {
public:
    // Fields of a reply in order, as name and raw (already encoded) value.
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string line;      // as received, without CR LF
        std::string name;      // REQUEST
        std::string rawId;     // ID as written by the client
        int connection = 0;    // 1 for the first accepted connection, then 2 ...
        // The raw value of a field ("" when absent).
        std::string Field(const std::string &tag) const;
    };

    struct Line {
        std::int32_t id = 0;
        std::string name, displayName, pickupNumber;
        std::int32_t access = 0;
        std::int32_t detailsReply = 0;
    };

    // Answer for one request: the fields to send (REPLY included when wanted), or
    // nullopt to send nothing.
    using Handler = std::function<std::optional<Fields>(const Request &)>;

    // address empty: <ARDENA_TEST_NET>.7 (127.0.0.7 without it); port 0: ephemeral.
    explicit FakeCtiServer(std::string address = {}, std::uint16_t port = 0);
    ~FakeCtiServer();

    FakeCtiServer(const FakeCtiServer &) = delete;
    FakeCtiServer &operator=(const FakeCtiServer &) = delete;

    // Listens and serves; false when the address cannot be bound.
    bool Start();
    // Closes every connection and the listener.
    void Stop();
    const std::string &Address() const { return m_address; }
    std::uint16_t Port() const { return m_port; }

    // ---- script ----
    void SetLines(std::vector<Line> lines);
    void Script(const std::string &request, Handler handler);
    // A fixed answer for a request name.
    void Reply(const std::string &request, Fields fields);
    // The request is never answered.
    void Ignore(const std::string &request);
    // The request gets the default answer again.
    void Unscript(const std::string &request);
    void CheckClientAuth(const std::uint8_t key[16]);
    // Written as the challenge of every GETSERVERVERSION from now on.
    void SetChallenge(const std::uint8_t challenge[16]);
    // IDs of replies in decimal instead of as received.
    void SetDecimalIds(bool decimal);

    // ---- events and faults ----
    // "<CTICMD><EVENT>name</EVENT>fields</CTICMD>" and CR LF.
    static std::string EventLine(const std::string &event, const Fields &fields);
    // Sends EventLine(event, fields) to every connection.
    void PushEvent(const std::string &event, const Fields &fields);
    // The bytes go to the client right before the answer to the next request
    // of that name (a flood the reply has to wait behind).
    void Precede(const std::string &request, std::string bytes);
    // Sends raw bytes to every connection.
    void PushRaw(const std::string &bytes);
    // Closes every client connection, after the bytes pushed before; the
    // listener keeps accepting.
    void DropConnections();
    // Closes the connection right after answering the first request of that name.
    void DropAfter(const std::string &request);
    int ConnectionCount() const;
    int AcceptedCount() const;
    // The most connections open at once since the last ClearTranscript. A
    // client's close is seen before a later connect of the same client.
    int MaxConnections() const;

    // ---- flood and pace ----
    // From now on every connection gets line(0), line(1) ... as fast as it
    // reads them; answers and pushed bytes go between the lines, behind those
    // written so far. Writes no longer block the server: what a client does
    // not read waits in its buffer, which the flood tops up only when it runs low.
    void Flood(std::function<std::string(std::uint64_t)> line);
    // No more flood lines; what was made still goes out.
    void StopFlood();
    // Flood lines made for the connection with this number so far.
    std::uint64_t FloodLines(int connection) const;
    // Answers (and what precedes them) go out this long after their request.
    void SetAnswerDelay(int ms);

    // ---- transcript ----
    std::vector<Request> Requests() const;
    std::vector<std::string> RequestNames() const;
    std::vector<std::string> Lines() const;
    // Waits until at least n lines were received; false on time-out.
    bool WaitForLines(std::size_t n, int timeoutMs = 20000) const;
    bool WaitForConnections(int n, int timeoutMs = 20000) const;
    void ClearTranscript();

    // Fields helpers for scripts.
    static std::string Number(std::int32_t value);
    static std::string Text(const std::string &value);
    static std::string Hex(const std::uint8_t *bytes, std::size_t length);

private:
    struct Client {
        int fd = -1;
        int number = 0;
        std::string buffer;
        std::string out;          // written while flooding
        std::uint64_t flooded = 0; // flood lines made for it
    };
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        int fd;
        std::string bytes;
    };

    void Run();
    void Accept();
    bool ReadFrom(Client &client);
    void Handle(Client &client, const std::string &line);
    std::optional<Fields> DefaultAnswer(const Request &request);
    void SendTo(int fd, const std::string &bytes);
    // Under the lock: at once, later (answer delay) or through the flood's buffer.
    void Answer(Client &client, const std::string &bytes);
    void Send(int fd, const std::string &bytes);
    // Under the lock: sends due answers, tops up and writes flood buffers; the poll timeout.
    int Pace();
    void Wake();

    std::string m_address;
    std::uint16_t m_port;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    bool m_stop = false;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Client> m_clients;
    std::vector<std::string> m_outbox;    // raw bytes for every connection
    bool m_dropAll = false;
    int m_accepted = 0;
    int m_maxOpen = 0;
    std::vector<Request> m_requests;
    std::map<std::string, Handler> m_script;
    std::string m_dropAfter;
    std::map<std::string, std::string> m_precede;
    std::vector<Line> m_lines;
    std::optional<std::vector<std::uint8_t>> m_authKey;
    std::vector<std::uint8_t> m_fixedChallenge;
    std::vector<std::uint8_t> m_challenge;
    bool m_decimalIds = false;
    std::function<std::string(std::uint64_t)> m_flood;
    bool m_flooding = false; // also after StopFlood, until the buffers are out
    int m_answerDelayMs = 0;
    std::vector<Delayed> m_delayed;
    std::map<int, std::uint64_t> m_floodedBy; // connection number -> lines
};
