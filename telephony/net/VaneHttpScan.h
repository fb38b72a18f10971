// VaneHttpScan: whether a growing HTTP request is complete, looking at each byte once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "telephony/net/serverkit/CIOBuffer.h"

// Gives on every prefix the same answers as VaneSocketServer::IsHttpComplete
// and IsExpectContinue on the whole text, but each Update looks only at the
// bytes added since the last one: every rule rests on first occurrences of
// fixed texts, which never move once found.
class VaneHttpScan : public CIOBuffer::ReaderState {
public:
    // The request's bytes so far; each call's are the earlier ones and more.
    void Update(const char* bytes, size_t used);
    bool Complete() const;
    bool ExpectContinue() const;

private:
    // The first place of a text from a start on, searched once per byte.
    class Finder {
    public:
        explicit Finder(std::string_view text) : m_text(text) {}
        void Restart(size_t from) { m_from = m_scanned = from; m_at = kNone; }
        void Update(const char* bytes, size_t used);
        bool Found() const { return m_at != kNone; }
        size_t At() const { return m_at; }

    private:
        std::string_view m_text;
        size_t m_from = 0, m_scanned = 0, m_at = kNone;
    };
    // The number at the start of the Content-Length value, as strtol reads
    // it after the blanks the rule skips.
    struct Number {
        enum Phase { Blanks, Spaces, Sign, Digits, Done } phase = Blanks;
        bool negative = false, digits = false;
        uint64_t value = 0;
        size_t read = 0; // bytes of the value looked at
        void Feed(char c);
    };
    static constexpr size_t kNone = size_t(-1);
    // Where a field value ends: at its terminator, or at the end so far.
    size_t ValueEnd(const Finder& terminator) const;

    size_t m_used = 0;
    Finder m_version{" HTTP/"}, m_line{"\r\n"}, m_blank{"\r\n\r\n"};
    Finder m_length{"Content-Length:"}, m_lengthEnd{"\r"};
    Finder m_expect{"Expect: "}, m_expectEnd{"\r"};
    bool m_bLengthEndStarted = false, m_bExpectEndStarted = false;
    Number m_number;
    char m_expectValue[13] = {};
    size_t m_expectSeen = 0;
};
