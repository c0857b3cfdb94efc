/*
 * Tests ZvArchiver, which writes keyed fields to a byte stream as text markup or in a binary form
 * and reads them back in the same order. The constructor's second argument selects binary and its
 * third selects reading. The tests first fix the exact bytes of both forms, then feed the reader
 * damaged input and expect exceptions. At the end, whole objects go through archive, one method
 * that serves both directions and must leave its object alone when a read fails.
 */
#include "mac/TezString.h"
#include "mac/Vek065Heap.h"
#include "mac/ZvArchiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes just the characters, without a terminating NUL, so the stream ends where the text does.
ZvMemoryArchiveStream streamOf(const std::string& text)
{
    return ZvMemoryArchiveStream(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string textOf(const ZvMemoryArchiveStream& stream)
{
    return std::string(stream.getBytes().begin(), stream.getBytes().end());
}

// The blocks fill the heap without a gap: 256 + 64 + 3776 = 4096, and each starts where the one
// before ends, as 0x80000000 + 256 = 0x80000100. Each map key repeats the address in its block.
// One tag is empty, so the round trip covers that too.
Vek065Heap sampleHeap()
{
    Vek065Heap heap;
    heap.name = "DSP heap";
    heap.baseAddress = 0x80000000u;
    heap.size = 4096;
    heap.useEvenAlignment = true;
    heap.blocks[0x80000000u] = {0x80000000u, 256, false, "coefficients"};
    heap.blocks[0x80000100u] = {0x80000100u, 64, false, ""};
    heap.freeBlocks[0x80000140u] = {0x80000140u, 3776, true, "free"};
    return heap;
}
}

TEST(ZvArchiver, WritesTheTextAndBinaryFieldsByteForByte)
{
    ZvMemoryArchiveStream text;
    ZvArchiver textWriter(text, false, false);
    textWriter.writeUInt32("mSize", 4096);
    textWriter.writeInt32("n", -1);
    textWriter.writeBool("b", true);
    textWriter.writeString("s", nullptr);
    // A signed -1 is written as its unsigned 32-bit value. The s attribute is the size in bytes
    // and is absent for strings; a null string gives an element with no content.
    EXPECT_EQ(textOf(text), "<f k='mSize' s='4'>4096</f>\n<f k='n' s='4'>4294967295</f>\n"
                            "<f k='b' s='1'>1</f>\n<f k='s'></f>\n");

    ZvMemoryArchiveStream binary;
    ZvArchiver binaryWriter(binary, true, false);
    // Groups leave no trace in the binary form: the expected bytes begin directly with the field
    // inside.
    binaryWriter.beginGroup();
    binaryWriter.writeUInt32("mSize", 4096);
    binaryWriter.endGroup();
    binaryWriter.writeBool("b", true);
    binaryWriter.writeString("s", "ab");
    // A field is the key's length in four bytes, the key, the marker ATOM, the size of the data in
    // four bytes and the data. Numbers have their high byte first, so 4096 = 0x1000 becomes 0, 0,
    // 0x10, 0.
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 5, 'm', 'S', 'i', 'z', 'e', 'A', 'T', 'O', 'M', 0, 0, 0, 4, 0, 0, 0x10, 0,
        0, 0, 0, 1, 'b', 'A', 'T', 'O', 'M', 0, 0, 0, 1, 1,
        0, 0, 0, 1, 's', 'A', 'T', 'O', 'M', 0, 0, 0, 2, 'a', 'b'};
    EXPECT_EQ(binary.getBytes(), expected);
}

TEST(ZvArchiver, IndentsGroupsByDepth)
{
    ZvMemoryArchiveStream stream;
    ZvArchiver writer(stream, false, false);
    writer.beginGroup();
    writer.writeBool("free", false);
    writer.beginGroup();
    writer.writeString("tag", "x");
    writer.endGroup();
    writer.endGroup();
    // Each open group adds one tab, and a closing tag stands at the depth of its opening one.
    EXPECT_EQ(textOf(stream), "<g>\n\t<f k='free' s='1'>0</f>\n\t<g>\n\t\t<f k='tag'>x</f>\n\t</g>\n</g>\n");
}

TEST(ZvArchiver, ReadsTextFieldsByTheKeyAttribute)
{
    {
        auto stream = streamOf("  <f k='mSize' s='4'>4096</f>\n");
        ZvArchiver reader(stream, false, true);
        EXPECT_EQ(reader.readUInt32("mSize"), 4096u);
    }
    {
        auto stream = streamOf("<f k='mSize' s='4'>4096</f>\n");
        ZvArchiver reader(stream, false, true);
        // Fields are not searched for: the next one in the stream must carry the key that is asked
        // for.
        EXPECT_THROW(reader.readUInt32("mBaseAddress"), ZvArchiver::incorrectKey);
    }
    {
        // No "k": any key; double quotes, spaces around '=', a later attribute replaces an earlier one.
        auto stream = streamOf("<f s = \"4\">7</f ><f k='a' k=\"b\">1</f><f k='t'>a<b c</f>");
        ZvArchiver reader(stream, false, true);
        EXPECT_EQ(reader.readInt32("anything"), 7);
        EXPECT_TRUE(reader.readBool("b"));
        // A '<' that does not start the end tag stays in the content as text, but the reader
        // remembers having met it.
        EXPECT_STREQ(reader.readString("t").get(), "a<b c");
        EXPECT_TRUE(reader.sawNestedMarkup());
    }
}

// What is left in a group when endGroup is called is skipped up to the matching end tag, here an
// element x with a child and text. The flag turns true only at that point, as reading the field a
// met no nested markup. The second group is refused for the space after the slash in its end tag.
TEST(ZvArchiver, GroupEndsSkipNestedElements)
{
    auto stream = streamOf("<g>\n<f k='a' s='4'>1</f>\n<x y='1'><z/>text</x></g>\n<g></ g>");
    ZvArchiver reader(stream, false, true);
    reader.beginGroup();
    EXPECT_EQ(reader.readUInt32("a"), 1u);
    EXPECT_FALSE(reader.sawNestedMarkup());
    reader.endGroup();
    EXPECT_TRUE(reader.sawNestedMarkup());
    reader.beginGroup();
    EXPECT_THROW(reader.endGroup(), ZvArchiver::malformedArchive);
}

TEST(ZvArchiver, RefusesDamagedText)
{
    struct Case
    {
        const char* text;
        // A value of -1 means that the read succeeds, with an empty field giving the number 0.
        int kind; // 0 malformedArchive, 1 malformedAttributes
    };
    const Case cases[] = {
        {"f k='a'>1</f>", 0},          // no '<'
        {"<g k='a'>1</g>", 0},         // a group where a field belongs
        {"<f k='a'>1</g>", 0},         // wrong end tag
        {"<f k='a'>1", 0},             // end of stream in the content
        {"<f k='a'>1</f", 0},          // no closing '>'
        {"<f k='a' />", -1},           // an empty field is a read of ""
        {"<f k='a' /x>1</f>", 1},      // '/' not followed by '>'
        {"<f k='a' s>1</f>", 1},       // no '='
        {"<f k='a' s=4>1</f>", 1},     // unquoted value
        {"<f k='a' s='4>1</f>", 1},    // unclosed quote
        {"<f k='a' s>", 1},            // '>' inside a name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto stream = streamOf(c.text);
        ZvArchiver reader(stream, false, true);
        if (c.kind == 0)
            EXPECT_THROW(reader.readUInt32("a"), ZvArchiver::malformedArchive);
        else if (c.kind == 1)
            EXPECT_THROW(reader.readUInt32("a"), ZvArchiver::malformedAttributes);
        else
            EXPECT_EQ(reader.readUInt32("a"), 0u);
    }
    // Nested elements that never end, or end with another name.
    for (const char* text : {"<g><x><y></y></g>", "<g><x></y></g>", "<g><x"})
    {
        SCOPED_TRACE(text);
        auto stream = streamOf(text);
        ZvArchiver reader(stream, false, true);
        reader.beginGroup();
        EXPECT_THROW(reader.endGroup(), ZvArchiver::exception);
    }
}

TEST(ZvArchiver, RefusesDamagedBinary)
{
    // Well formed apart from its size: a Boolean takes one byte, and this field claims and holds
    // four.
    const std::vector<std::uint8_t> boolWithSizeFour = {0, 0, 0, 1, 'b', 'A', 'T', 'O', 'M', 0, 0, 0, 4, 0, 0, 0, 1};
    {
        ZvMemoryArchiveStream stream(boolWithSizeFour);
        ZvArchiver reader(stream, true, true);
        EXPECT_THROW(reader.readBool("b"), ZvArchiver::datasizeIncompatibility);
    }
    {
        ZvMemoryArchiveStream stream(boolWithSizeFour);
        ZvArchiver reader(stream, true, true);
        // The same bytes with another key give incorrectKey, so the key is judged before the size.
        EXPECT_THROW(reader.readBool("c"), ZvArchiver::incorrectKey);
    }
    {
        ZvMemoryArchiveStream stream(boolWithSizeFour);
        ZvArchiver reader(stream, true, true);
        // The key in the stream is only the beginning of the one asked for, and that is no match.
        EXPECT_THROW(reader.readBool("bb"), ZvArchiver::incorrectKey);
    }
    {
        // The marker between key and size ends in X here, where ATOM is required.
        ZvMemoryArchiveStream stream({0, 0, 0, 1, 'b', 'A', 'T', 'O', 'X', 0, 0, 0, 1, 1});
        ZvArchiver reader(stream, true, true);
        EXPECT_THROW(reader.readBool("b"), ZvArchiver::malformedArchive);
    }
    {
        // A string that claims 4 GB and holds two bytes.
        ZvMemoryArchiveStream stream({0, 0, 0, 1, 's', 'A', 'T', 'O', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'});
        ZvArchiver reader(stream, true, true);
        // The claimed size must be held against what the stream has left; the two bytes present
        // must not be returned as a shortened string.
        EXPECT_THROW(reader.readString("s"), ZvArchiver::malformedArchive);
    }
    {
        // The size of four is right for this type, but only two bytes follow.
        ZvMemoryArchiveStream stream({0, 0, 0, 1, 'u', 'A', 'T', 'O', 'M', 0, 0, 0, 4, 0, 0});
        ZvArchiver reader(stream, true, true);
        EXPECT_THROW(reader.readUInt32("u"), ZvArchiver::malformedArchive);
    }
}

TEST(ZvArchiver, RecordsRoundTripInBothForms)
{
    for (const bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        ZvMemoryArchiveStream stream;
        auto heap = sampleHeap();
        auto text = TezString::create();
        text->set("a string");
        {
            // Two records go into one stream one after the other. They carry nothing that says
            // which comes first, so they must be read back in the order they were written.
            ZvArchiver writer(stream, binary, false);
            heap.archive(writer);
            text->archive(writer);
        }
        // A new stream over the same bytes, so that reading starts at the beginning.
        ZvMemoryArchiveStream input(stream.getBytes());
        ZvArchiver reader(input, binary, true);
        Vek065Heap readHeap;
        readHeap.archive(reader);
        auto readText = TezString::create();
        // A new string holds a null pointer, not an empty text, until something is read into it.
        EXPECT_EQ(readText->get(), nullptr);
        readText->archive(reader);
        EXPECT_EQ(readHeap.name, heap.name);
        EXPECT_EQ(readHeap.baseAddress, heap.baseAddress);
        EXPECT_EQ(readHeap.size, heap.size);
        EXPECT_EQ(readHeap.useEvenAlignment, heap.useEvenAlignment);
        EXPECT_EQ(readHeap.blocks, heap.blocks);
        EXPECT_EQ(readHeap.freeBlocks, heap.freeBlocks);
        EXPECT_STREQ(readText->get(), "a string");
        EXPECT_STREQ(readText->className(), "TezString");
        EXPECT_EQ(readHeap.classVersion(), 0);
    }
}

// A caller may go on using an object after a failed read, so archive must not touch its members
// until the record has been read to its end.
TEST(ZvArchiver, ADamagedRecordLeavesTheObjectUnchanged)
{
    for (const bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        ZvMemoryArchiveStream stream;
        {
            ZvArchiver writer(stream, binary, false);
            auto heap = sampleHeap();
            heap.archive(writer);
        }
        // Every cut of the record is refused and changes nothing.
        const auto& bytes = stream.getBytes();
        // The cut stays below the full size, so the complete record is not among the inputs.
        // Binary is cut at each byte and text at each seventh.
        for (std::size_t cut = 0; cut < bytes.size(); cut += binary ? 1 : 7)
        {
            ZvMemoryArchiveStream input(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
            ZvArchiver reader(input, binary, true);
            Vek065Heap target;
            target.name = "kept";
            // Neither this block nor the name occurs in the record, so a partial read would show
            // in the checks below.
            target.blocks[1] = {1, 2, false, "kept"};
            EXPECT_THROW(target.archive(reader), ZvArchiver::exception) << cut;
            EXPECT_EQ(target.name, "kept");
            EXPECT_EQ(target.blocks.size(), 1u);
        }
    }
    // A negative count.
    ZvMemoryArchiveStream stream;
    {
        // A heap record written field by field, in the order in which the heap reads it. It is
        // whole except for the count of -1, which must be refused and not taken as a huge unsigned
        // number.
        ZvArchiver writer(stream, true, false);
        writer.writeString("mHeapName", "h");
        writer.writeUInt32("mBaseAddress", 0);
        writer.writeUInt32("mSize", 0);
        writer.writeBool("mUseEvenAlignment", false);
        writer.writeInt32("numBlocks", -1);
        writer.writeInt32("numFreeBlocks", 0);
    }
    ZvMemoryArchiveStream input(stream.getBytes());
    ZvArchiver reader(input, true, true);
    Vek065Heap target;
    EXPECT_THROW(target.archive(reader), ZvArchiver::malformedArchive);
}

TEST(ZvArchiver, AnAddressReadTwiceKeepsItsFirstEntry)
{
    ZvMemoryArchiveStream stream;
    {
        ZvArchiver writer(stream, false, false);
        writer.writeString("mHeapName", "h");
        writer.writeUInt32("mBaseAddress", 0);
        writer.writeUInt32("mSize", 16);
        writer.writeBool("mUseEvenAlignment", false);
        // Both counts stand before the blocks. Two block groups follow and, as the second count is
        // 0, no free ones.
        writer.writeInt32("numBlocks", 2);
        writer.writeInt32("numFreeBlocks", 0);
        for (const char* tag : {"first", "second"})
        {
            writer.beginGroup();
            // Both groups use address 8. Blocks are kept in a map by address, so two groups read
            // leave one entry, and the tag shows which of them stayed.
            writer.writeUInt32("addr", 8);
            writer.writeUInt32("size", 4);
            writer.writeBool("free", false);
            writer.writeString("tag", tag);
            writer.endGroup();
        }
    }
    ZvMemoryArchiveStream input(stream.getBytes());
    ZvArchiver reader(input, false, true);
    Vek065Heap heap;
    heap.archive(reader);
    ASSERT_EQ(heap.blocks.size(), 1u);
    EXPECT_EQ(heap.blocks.at(8).tag, "first");
}
