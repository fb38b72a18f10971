// Tests of the framing's receive path without a connection: lines, frames, records, limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneFraming.h"

namespace {

// Collects what the framing reports; Feed passes each block as a separate read.
class RecordingFraming : public VaneFraming {
public:
    void OnTextLine(const char* text, uint32_t length) override { lines.emplace_back(text, length); }
    void OnNotify(uint32_t code, VaneCallParams* params) override
    {
        notifies.push_back(code);
        // Only slot 0 is kept, copied by its length so binary bytes survive.
        firstParam.assign(params->GetBytes(0), size_t(params->GetLength(0)));
    }
    void OnChecksumError() override { ++checksumErrors; }
    void Feed(const std::vector<std::string>& blocks)
    {
        for (const auto& b : blocks)
            OnReceive(b.data(), uint32_t(b.size()));
    }

    std::vector<std::string> lines;
    std::vector<uint32_t> notifies;
    std::string firstParam;
    int checksumErrors = 0;
};

// Holds one reference to a fresh framing and releases it at scope end, so each table row starts
// clean.
struct FramingRef {
    RecordingFraming* f = new RecordingFraming;
    ~FramingRef() { Release(f); }
    RecordingFraming* operator->() { return f; }
};

std::string Frame(uint32_t kind, uint32_t code, const std::string& param0)
{
    VaneCallParams p;
    // Slot 0 carries param0, the header's sequence is 1, and kind and code come from the
    // arguments.
    p.SetBytes(0, param0.data(), int32_t(param0.size()));
    std::string frame;
    VaneFrameCodec::Build({0, kind, 1, code}, &p, frame);
    return frame;
}

TEST(VaneFraming, TextLines)
{
    using Blocks = std::vector<std::string>;
    using Lines = std::vector<std::string>;
    // CR LF is the only terminator: a lone CR or LF stays text, a CR at a block's end waits for
    // the next block, and empty lines are dropped. A partial line carried into the next block is
    // cut at an inner NUL, so "A\0B" followed by "C\r\n" gives "AC".
    struct Row {
        const char* name;
        Blocks blocks;
        Lines lines;
    } rows[] = {
        {"two-lines-one-block", {"A\r\nB\r\n"}, {"A", "B"}},
        {"empty-line-dropped", {"A\r\n\r\nB\r\n"}, {"A", "B"}},
        {"cr-waits-for-lf", {"A\r", "\nB\r\n"}, {"A", "B"}},
        {"split-over-blocks", {"AB", "C", "D\r\nE", "F\r\n"}, {"ABCD", "EF"}},
        {"lone-lf-does-not-end", {"A\nB\r\n"}, {"A\nB"}},
        {"lone-cr-does-not-end", {"A\rB\r\n"}, {"A\rB"}},
        {"unfinished-line-kept", {"A\r\nB"}, {"A"}},
        {"nul-inside-block-kept", {std::string("A\0B\r\n", 5)}, {std::string("A\0B", 3)}},
        {"nul-left-over-cuts-buffer", {std::string("A\0B", 3), "C\r\n"}, {"AC"}},
        {"empty-block-ignored", {"A", "", "\r\n"}, {"A"}},
        {"ef-inside-line-is-text", {"A", "\xEF" "B\r\n"}, {"A\xEF" "B"}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        FramingRef f;
        f->SetMode(VaneFraming::ModeText);
        f->Feed(row.blocks);
        EXPECT_EQ(f->lines, row.lines);
        // No row switches mode, because 0xEF in the middle of a line is text and no block here
        // starts with it.
        EXPECT_EQ(f->GetMode(), VaneFraming::ModeText);
    }
}

TEST(VaneFraming, OverlongLineIsDroppedUpToItsEnd)
{
    FramingRef f;
    f->SetMode(VaneFraming::ModeText);
    const std::string chunk(64 * 1024, 'x');
    f->Feed({"A\r\n"});
    // Twenty blocks of 64 KiB, 1.25 MiB with no CR LF, go past kMaxMessage. The line is discarded
    // up to its CR LF, so "tail" goes with it and only "B" follows.
    for (int i = 0; i < 20; ++i) // 1.25 MiB without CR LF
        f->Feed({chunk});
    f->Feed({"tail\r", "\nB\r\n"});
    EXPECT_EQ(f->lines, (std::vector<std::string>{"A", "B"}));

    // Within one block too.
    f->lines.clear();
    // kMaxMessage + 1 bytes inside a single block are dropped the same way, and "C" after them
    // still comes through.
    f->Feed({std::string(VaneFraming::kMaxMessage + 1, 'y') + "\r\nC\r\n"});
    EXPECT_EQ(f->lines, std::vector<std::string>{"C"});
}

// The longest line is kept, one byte more dropped, however CR and LF arrive.
TEST(VaneFraming, MaximumLengthLineIsDecidedOnce)
{
    const std::string longest(VaneFraming::kMaxMessage, 'm');
    const std::string over = longest + "o";
    // A line of exactly kMaxMessage bytes is kept however CR and LF are split. One byte more drops
    // it, and so does a CR followed by other text, since that CR counts as part of the line.
    struct Row {
        const char* name;
        std::vector<std::string> blocks;
        bool kept;
    } rows[] = {
        {"longest-cr-lf-together", {longest + "\r\n"}, true},
        {"longest-cr-lf-apart", {longest + "\r", "\n"}, true},
        {"longest-then-cr-lf", {longest, "\r\n"}, true},
        {"longest-in-pieces", {longest.substr(0, 1000), longest.substr(1000) + "\r", "\n"}, true},
        {"over-cr-lf-together", {over + "\r\n"}, false},
        {"over-cr-lf-apart", {over + "\r", "\n"}, false},
        {"over-then-cr-lf", {over, "\r\n"}, false},
        {"longest-with-cr-as-text", {longest + "\r", "x\r\n"}, false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        FramingRef f;
        f->SetMode(VaneFraming::ModeText);
        // Each row ends with "next" to show the framing recovers whether or not the long line was
        // kept.
        row.blocks.push_back("next\r\n");
        f->Feed(row.blocks);
        ASSERT_EQ(f->lines.size(), row.kept ? 2u : 1u); // never the dropped line's bytes
        EXPECT_TRUE(!row.kept || f->lines.front() == longest) << f->lines.front().size() << " bytes";
        EXPECT_EQ(f->lines.back(), "next");
    }
}

// This program has no application object: window mode cannot work, and
// lines are dropped after the filter instead of piling up for nobody.
TEST(VaneFraming, WindowModeFailsWithoutAnApplicationObject)
{
    FramingRef f;
    f->SetMode(VaneFraming::ModeText);
    EXPECT_EQ(f->SetWindowMode(), -1);
    f->Feed({"A\r\nB\r\n"});
    // Lines fed after the failed switch are not reported through OnTextLine.
    EXPECT_TRUE(f->lines.empty());
    EXPECT_EQ(f->m_lRef.load(), 1) << "no queued line holds the framing";
}

TEST(VaneFraming, BlockStartingWithFrameMarkerSwitchesToBinaryForGood)
{
    FramingRef f;
    f->SetMode(VaneFraming::ModeText);
    // The frame is its own block, so that block starts with 0xEF and switches to binary; the later
    // "B\r\n" is then not read as text.
    f->Feed({"A\r\n", Frame(1, 42, "p0"), "B\r\n"});
    EXPECT_EQ(f->lines, std::vector<std::string>{"A"});
    EXPECT_EQ(f->notifies, std::vector<uint32_t>{42});
    EXPECT_EQ(f->firstParam, "p0");
    EXPECT_EQ(f->GetMode(), VaneFraming::ModeBinary);
}

TEST(VaneFraming, BinaryFramesAcrossBlocks)
{
    FramingRef f;
    // a's parameter holds all three special bytes, which exercises stuffing, and the "junk" before
    // the first marker is skipped.
    const std::string a = Frame(1, 1, "\xEF\xEE\xED"), b = Frame(1, 2, "second");
    f->Feed({"junk" + a + b});
    EXPECT_EQ(f->notifies, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(f->firstParam, "second");

    f->notifies.clear();
    const std::string c = Frame(1, 3, "split");
    // Cuts at offsets 10 and 40 spread the frame over three reads; it is still reported exactly
    // once.
    f->Feed({c.substr(0, 10), c.substr(10, 30), c.substr(40)});
    EXPECT_EQ(f->notifies, std::vector<uint32_t>{3});
}

TEST(VaneFraming, BadFramesAreDropped)
{
    FramingRef f;
    std::string badSum = Frame(1, 5, "x");
    // The byte before the end marker is the checksum, and flipping its low bit makes the sum
    // wrong.
    badSum[badSum.size() - 2] ^= 0x01;
    std::string badPair = Frame(1, 6, "x");
    // An invalid escape pair inserted near the start makes unstuffing fail, which drops the frame
    // without a checksum error.
    badPair.insert(5, "\xED\x41");
    const std::string shortBody = "\xEF\x01\x02\x03\xEE";
    // The good frame at the end shows the three bad ones left no state behind.
    f->Feed({badSum, badPair, shortBody, Frame(1, 7, "ok")});
    EXPECT_EQ(f->notifies, std::vector<uint32_t>{7});
    EXPECT_EQ(f->checksumErrors, 1 + 1); // the short body has a valid-looking length but a wrong sum
}

TEST(VaneFraming, BodyWithLengthPastItsEndIsNotRead)
{
    // Body: header, then a slot length of 1000 with 2 bytes present; checksum made valid.
    std::string body(16, '\0');
    body[4] = 1;
    body += std::string("\xE8\x03\x00\x00" "ab", 6);
    // The checksum is computed over the real body, so the drop comes from the slot length check,
    // not from the sum.
    uint8_t sum = VaneFrameCodec::Checksum(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    std::string frame = "\xEF" + body + char(sum) + "\xEE";
    FramingRef f;
    f->Feed({frame});
    EXPECT_TRUE(f->notifies.empty());
    EXPECT_EQ(f->checksumErrors, 0);
}

TEST(VaneFraming, UnterminatedFrameOverTheLimitIsDropped)
{
    FramingRef f;
    // A start marker followed by kMaxMessage + 10 bytes with no end is dropped. The next block's
    // bytes up to 0xEE still belong to it and are discarded.
    f->Feed({"\xEF" + std::string(VaneFraming::kMaxMessage + 10, 'z')});
    f->Feed({std::string(1000, 'z') + "\xEE"}); // tail of the dropped frame
    f->Feed({Frame(1, 8, "next")});
    EXPECT_EQ(f->notifies, std::vector<uint32_t>{8});
}

class RecordFraming : public VaneFraming {
public:
    // Each record is delivered whole, including its tag and length bytes.
    void OnBinaryMessage(const char* bytes, uint32_t length) override { records.emplace_back(bytes, length); }
    std::vector<std::string> records;
};

TEST(VaneFraming, RecordsByLengthForm)
{
    auto* f = new RecordFraming;
    f->SetMode(VaneFraming::ModeRecords);
    const std::string longValue(300, 'v');
    // Short form: tag 0x30, a length byte of 2, then two value bytes. Long form: 0x82 means two
    // length bytes follow, and 0x01 0x2C is 300.
    const std::string shortRecord = std::string("\x30\x02" "ab", 4);
    const std::string longRecord = std::string("\x31\x82\x01\x2C", 4) + longValue;
    const std::string all = shortRecord + longRecord;
    // The first read stops after 3 bytes, inside the short record, so the rest must be joined from
    // the second read.
    f->OnReceive(all.data(), 3);
    f->OnReceive(all.data() + 3, uint32_t(all.size() - 3));
    EXPECT_EQ(f->records, (std::vector<std::string>{shortRecord, longRecord}));
    Release(f);
}

TEST(VaneFraming, OversizedRecordIsSkippedByItsLength)
{
    const std::string good1("\x30\x02" "ab", 4);
    const std::string good2("\x32\x01" "z", 3);
    // Its value reads as records itself: only a skip by the announced length
    // passes over it whole. Header 5 + value kMaxMessage is one byte too many.
    std::string big("\x31\x83\x10\x00\x00", 5);
    // Filler of 3-byte records that would parse on their own, trimmed to exactly 5 + kMaxMessage
    // bytes.
    while (big.size() < 5 + VaneFraming::kMaxMessage)
        big += std::string("\x30\x01q", 3);
    big.resize(5 + VaneFraming::kMaxMessage);
    std::string limit("\x33\x83\x0F\xFF\xFB", 5); // header + value: exactly kMaxMessage
    limit.resize(VaneFraming::kMaxMessage, 'L');

    const std::string stream = good1 + big + good2;
    // Splits the stream into reads at the given offsets and appends the stream's end; for example,
    // {3} gives the first 3 bytes and then the rest.
    auto cut = [&](std::vector<size_t> at) {
        std::vector<std::string> blocks;
        size_t from = 0;
        at.push_back(stream.size());
        for (size_t to : at) {
            blocks.push_back(stream.substr(from, to - from));
            from = to;
        }
        return blocks;
    };
    const size_t bigAt = good1.size();
    const size_t bigEnd = bigAt + big.size();
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::vector<std::string> records;
    };
    // The cuts fall inside big's 5-byte header (bigAt + 2, + 4, + 5), deep in its value, exactly
    // at its end, or inside the next record. The limit case shows that a record of exactly
    // kMaxMessage is allowed.
    const std::vector<Case> cases = {
        {"alone", {big}, {}},
        {"alone, the next record in a later read", {big, good2}, {good2}},
        {"between good records in one block", {stream}, {good1, good2}},
        {"over several reads", cut({3, bigAt + 2, bigAt + 4, bigAt + 5000, bigAt + 700000, bigEnd + 1}), {good1, good2}},
        {"ending exactly at a block's end", cut({bigAt + 1, bigEnd}), {good1, good2}},
        {"ending inside the block of the next record", cut({bigAt + 6, bigEnd - 1}), {good1, good2}},
        {"a record of exactly the limit is kept", {good1 + limit, good2}, {good1, limit, good2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = new RecordFraming;
        f->SetMode(VaneFraming::ModeRecords);
        for (const auto& b : c.blocks)
            f->OnReceive(b.data(), uint32_t(b.size()));
        // Sizes are compared first, so a mismatch reports the count rather than megabytes of
        // bytes.
        EXPECT_EQ(f->records.size(), c.records.size());
        EXPECT_TRUE(f->records == c.records);
        Release(f);
    }
}

} // namespace
