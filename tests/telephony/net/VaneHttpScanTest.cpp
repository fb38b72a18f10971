// Tests of the HTTP scan: on every prefix, read in pieces of any size, the same answers as the whole-text rules.
#include <gtest/gtest.h>

#include <string>

#include "telephony/net/VaneHttpScan.h"
#include "telephony/net/VaneSocketServer.h"

namespace {

// Each text is one case; its expected answers come from the whole-text functions, not from this
// table.
const char* const kRequests[] = {
    "GET /x\r\n",
    "GET / HTTP/1.1\r\nHost: a\r\n\r\n",
    "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n1234567890",
    "PUT /f HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 6\r\n\r\n123456",
    "P / HTTP/1.1\r\nContent-Length:    2\r\n\r\nxyz",
    "P / HTTP/1.1\r\nContent-Length: abc\r\n\r\n",
    "P / HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
    "P / HTTP/1.1\r\nContent-Length: -0\r\n\r\n",
    "P / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nx",
    "P / HTTP/1.1\r\nContent-Length: \t+7\r\n\r\n1234567",
    "P / HTTP/1.1\r\nContent-Length:\r\n\r\n",
    "P / HTTP/1.1\r\nX: 1\r\n\r\nbody Content-Length: 3 and more",
    "P / HTTP/1.1\r\nExpect: 100-CONTINUE\r\n\r\n",
    "P / HTTP/1.1\r\nExpect: 100-continued\r\n\r\n",
    "P / HTTP/1.1\r\nExpect: \r\n\r\n",
    "Expect: 100-continue",
    "no version here\r\nContent-Length: 4\r\n\r\n12",
};

// A new scan for each piece size is fed ever longer prefixes, each call passing the text from its
// start. For "GET /x\r\n" with pieces of 3 the prefixes are 3, 6 and 8 bytes long. After each
// prefix, Complete and ExpectContinue must match IsHttpComplete and IsExpectContinue on that same
// prefix.
TEST(VaneHttpScan, AnswersAsTheWholeTextRulesOnEveryPrefix)
{
    for (const std::string request : kRequests) {
        for (size_t piece : {1u, 3u, 7u, 1000u}) {
            VaneHttpScan scan;
            // used is capped at the text's size, so the last prefix is the whole text and the loop
            // ends there.
            for (size_t used = std::min(piece, request.size());; used = std::min(used + piece, request.size())) {
                scan.Update(request.data(), used);
                const std::string prefix = request.substr(0, used);
                EXPECT_EQ(scan.Complete(), VaneSocketServer::IsHttpComplete(prefix)) << prefix;
                EXPECT_EQ(scan.ExpectContinue(), VaneSocketServer::IsExpectContinue(prefix)) << prefix;
                if (used == request.size())
                    break;
            }
        }
    }
}

} // namespace
