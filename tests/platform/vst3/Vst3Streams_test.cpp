/*
 * Pins down how the in-memory stream behaves at its edges: short reads, growth by writing, its
 * size limit, and reference counting through its interfaces. Read, write and seek share one
 * position, so each step in a test depends on where the one before left it.
 */
#include "platform/vst3/ZvVst3Platform.h"

#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
TEST(Vst3MemoryStream, ReadsNeverPassTheEnd)
{
    const char text[] = "abcdef";
    MemoryStream stream(text, 6);
    char out[16] = {};
    int32 got = -1;
    ASSERT_EQ(stream.read(out, 4, &got), kResultOk);
    EXPECT_EQ(got, 4);
    // Asking for more than is left is no error: the two remaining bytes come with kResultOk, and
    // later reads give zero bytes.
    ASSERT_EQ(stream.read(out, 16, &got), kResultOk);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(std::string(out, 2), "ef");
    ASSERT_EQ(stream.read(out, 16, &got), kResultOk);
    EXPECT_EQ(got, 0);

    // Past the end by seeking: still nothing to read.
    int64 pos = 0;
    ASSERT_EQ(stream.seek(100, IBStream::kIBSeekSet, &pos), kResultOk);
    ASSERT_EQ(stream.read(out, 4, &got), kResultOk);
    EXPECT_EQ(got, 0);

    EXPECT_EQ(stream.read(out, -1, &got), kInvalidArgument);
    EXPECT_EQ(stream.read(nullptr, 4, &got), kInvalidArgument);
    EXPECT_EQ(stream.seek(-1, IBStream::kIBSeekSet, &pos), kInvalidArgument);
    EXPECT_EQ(stream.seek(0, 99, &pos), kInvalidArgument);
    EXPECT_EQ(stream.tell(nullptr), kInvalidArgument);
}

TEST(Vst3MemoryStream, WritesGrowTheStreamAndSeekModesMoveThePosition)
{
    MemoryStream stream;
    char abc[] = "abc";
    int32 written = 0;
    ASSERT_EQ(stream.write(abc, 3, &written), kResultOk);
    EXPECT_EQ(written, 3);
    int64 pos = 0;
    ASSERT_EQ(stream.seek(-1, IBStream::kIBSeekEnd, &pos), kResultOk);
    EXPECT_EQ(pos, 2);
    // Starts at 2, so it overwrites the c and grows the stream: "abc" becomes "ababc", five bytes.
    ASSERT_EQ(stream.write(abc, 3, &written), kResultOk);
    EXPECT_EQ(stream.getSize(), 5);
    // Five plus two is 7, two past the end; the next write fills positions 5 and 6.
    ASSERT_EQ(stream.seek(2, IBStream::kIBSeekCur, &pos), kResultOk);
    EXPECT_EQ(pos, 7);
    ASSERT_EQ(stream.write(abc, 1, &written), kResultOk);
    // The gap left by seeking past the end reads as zeros.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.getData()), 8), std::string("ababc\0\0a", 8));

    int64 size = 0;
    ASSERT_EQ(stream.getStreamSize(size), kResultOk);
    EXPECT_EQ(size, 8);
    ASSERT_EQ(stream.setStreamSize(2), kResultOk);
    EXPECT_EQ(stream.getSize(), 2);
}

TEST(Vst3MemoryStream, RefusesToGrowPastItsLimit)
{
    // The cast picks the constructor that takes a limit.
    MemoryStream stream(int64(4));
    char bytes[8] = {};
    int32 written = -1;
    // A write that does not fit is refused whole, not cut to four bytes.
    EXPECT_EQ(stream.write(bytes, 5, &written), kResultFalse);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(stream.getSize(), 0);
    EXPECT_EQ(stream.write(bytes, 4, &written), kResultOk);
    EXPECT_EQ(stream.setStreamSize(5), kInvalidArgument);
}

TEST(Vst3MemoryStream, AnswersItsStreamInterfaces)
{
    // Made with new because the last release deletes it. Two queries add two references to the
    // first.
    auto* stream = new MemoryStream();
    IBStream* asStream = nullptr;
    ISizeableStream* asSizeable = nullptr;
    ASSERT_EQ(stream->queryInterface(IBStream::iid, reinterpret_cast<void**>(&asStream)), kResultOk);
    ASSERT_EQ(stream->queryInterface(ISizeableStream::iid, reinterpret_cast<void**>(&asSizeable)), kResultOk);
    EXPECT_EQ(stream->getRefCount(), 3);
    asStream->release();
    asSizeable->release();
    stream->release();
}
}
