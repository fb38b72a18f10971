// Tests of the binary parameter block and the pending request.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "telephony/net/VaneAsyncRequest.h"
#include "telephony/net/VaneCallParams.h"

namespace {

TEST(VaneCallParams, TypedValuesKeepTheirLength)
{
    VaneCallParams p;
    ASSERT_EQ(p.SetInt(3, 7), 0);
    EXPECT_EQ(p.GetInt(3, -1), 7);
    EXPECT_EQ(p.GetInt(4, -1), -1);
    // Slot 3 holds 4 bytes, not the 8 of a double, so GetDouble gives 0.0 rather than reading the
    // int's bytes.
    EXPECT_EQ(p.GetDouble(3), 0.0);
    // The int is stored as 4 bytes, low byte first: 7 becomes 07 00 00 00.
    EXPECT_EQ(std::memcmp(p.GetBytes(3), "\x07\x00\x00\x00", 4), 0);

    ASSERT_EQ(p.SetInt(5, -2), 0);
    // Negative values keep two's complement: -2 becomes FE FF FF FF.
    EXPECT_EQ(std::memcmp(p.GetBytes(5), "\xFE\xFF\xFF\xFF", 4), 0);
    ASSERT_EQ(p.SetDouble(6, 1.5), 0);
    EXPECT_EQ(p.GetLength(6), 8);
    EXPECT_EQ(p.GetDouble(6), 1.5);
    // A slot of length 8 is not an int, so GetInt falls back to the default, 9.
    EXPECT_EQ(p.GetInt(6, 9), 9);
}

TEST(VaneCallParams, TextsAreUtf16WithTheirNul)
{
    VaneCallParams p;
    p.SetText(0, "");
    // An empty text still stores its UTF-16 terminator, which is 2 bytes. A null text stores
    // nothing but still reads back as "".
    EXPECT_EQ(p.GetLength(0), 2);
    p.SetText(1, nullptr);
    EXPECT_EQ(p.GetLength(1), 0);
    ASSERT_NE(p.GetText(1), nullptr);
    EXPECT_STREQ(p.GetText(1), "");

    p.SetText(2, "M\xFC" "ller \x80"); // Windows-1252: u-umlaut, euro sign
    // Eight characters plus the terminator, at 2 bytes each, give 18 bytes. Offset 2 is the second
    // unit and offset 14 the eighth, which is the converted last character.
    EXPECT_EQ(p.GetLength(2), 2 * (8 + 1));
    EXPECT_EQ(std::memcmp(p.GetBytes(2) + 2, "\xFC\x00", 2), 0);
    EXPECT_EQ(std::memcmp(p.GetBytes(2) + 14, "\xAC\x20", 2), 0);
    // GetText converts back, so both non-ASCII characters survive the round trip.
    EXPECT_STREQ(p.GetText(2), "M\xFC" "ller \x80");

    p.SetWideText(3, u"ab");
    // Two UTF-16 units plus the terminator make 6 bytes.
    EXPECT_EQ(p.GetLength(3), 6);
    EXPECT_STREQ(p.GetText(3), "ab");
}

TEST(VaneCallParams, IndexOutsideTheSlotsIsRefused)
{
    VaneCallParams p;
    // Slots run from 0 to 19, so -1, 20 and 1000 are all outside. Setters return -1, getters give
    // empty or default values, and GetBytes still returns a non-null pointer.
    for (int index : {-1, 20, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(p.SetBytes(index, "x", 1), -1);
        EXPECT_EQ(p.SetInt(index, 1), -1);
        EXPECT_EQ(p.GetLength(index), 0);
        EXPECT_EQ(p.GetInt(index, 42), 42);
        EXPECT_STREQ(p.GetText(index), "");
        EXPECT_NE(p.GetBytes(index), nullptr);
    }
}

TEST(VaneCallParams, SetBytesReplacesAndEmpties)
{
    VaneCallParams p;
    p.SetBytes(19, "abc", 3);
    EXPECT_EQ(p.GetLength(19), 3);
    // A null source with length 2 yields two zero bytes rather than an empty slot; length 0 then
    // empties the slot.
    p.SetBytes(19, nullptr, 2);
    EXPECT_EQ(std::memcmp(p.GetBytes(19), "\0\0", 2), 0);
    p.SetBytes(19, "abc", 0);
    EXPECT_EQ(p.GetLength(19), 0);
}

TEST(VaneAsyncRequest, CompleteWakesAbortMarks)
{
    VaneCallParams reply;
    auto* request = new VaneAsyncRequest(7, &reply);
    // Nothing has completed yet, so a 10 ms wait times out.
    EXPECT_FALSE(request->Wait(10));
    std::thread completer([request] { request->Complete(); });
    EXPECT_TRUE(request->Wait(20000));
    completer.join();
    EXPECT_FALSE(request->IsAborted());
    // Abort also sets the event, so a wait after it returns at once, and IsAborted tells the two
    // outcomes apart.
    request->Abort();
    EXPECT_TRUE(request->Wait(0));
    EXPECT_TRUE(request->IsAborted());
    Release(request);
}

} // namespace
