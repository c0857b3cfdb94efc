/*
 * Tests the base pieces of the VST3 platform layer directly, without a host or a loaded module:
 * class ids and their text forms, counted objects with type tests by name, the guard around calls
 * from the host, and string conversion into fixed buffers. The object tests use two small classes,
 * Base and Derived, which get their methods from the same macro. These share a static count of
 * destructions, so a test that reads it has to reset it first.
 */
#include "platform/vst3/ZvVst3Platform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Steinberg;

namespace
{
TEST(Vst3Uid, FourWordsGiveTheBytesOfTheHeadersInlineUid)
{
    // The interface headers build ids with INLINE_UID; an FUID from the same words must match byte for byte,
    // or hosts would not find our classes.
    const TUID inlineUid = INLINE_UID(0x7A8EA518, 0xECA24036, 0x9AD492D1, 0x70AD04FB);
    const FUID uid(0x7A8EA518, 0xECA24036, 0x9AD492D1, 0x70AD04FB);
    EXPECT_EQ(std::memcmp(uid.toTUID(), inlineUid, sizeof(TUID)), 0);
    // The way back must give the same four words, whatever byte order the id is stored in.
    uint32 l[4];
    uid.to4Int(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(l[0], 0x7A8EA518u);
    EXPECT_EQ(l[1], 0xECA24036u);
    EXPECT_EQ(l[2], 0x9AD492D1u);
    EXPECT_EQ(l[3], 0x70AD04FBu);
    // The interface ids defined in our translation unit are the headers' ids.
    EXPECT_EQ(std::memcmp(Vst::IComponent::iid.toTUID(), Vst::IComponent_iid, sizeof(TUID)), 0);
    EXPECT_TRUE(FUID().isValid() == false && uid.isValid());
}

TEST(Vst3Uid, TextFormsRoundTripAndRejectDamagedText)
{
    const FUID uid(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    // The registry form is the longest: 32 digits, four dashes and two braces make 38 characters,
    // and the terminating zero makes 39.
    char text[40] = {};
    uid.toString(text);
    EXPECT_STREQ(text, "0123456789ABCDEFFEDCBA9876543210");
    FUID back;
    ASSERT_TRUE(back.fromString(text));
    EXPECT_TRUE(back == uid);
    ASSERT_TRUE(back.fromString("0123456789abcdeffedcba9876543210"));
    EXPECT_TRUE(back == uid);

    uid.toRegistryString(text);
    EXPECT_STREQ(text, "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    FUID fromRegistry;
    ASSERT_TRUE(fromRegistry.fromRegistryString(text));
    EXPECT_TRUE(fromRegistry == uid);

    // In order: nothing at all, 31 digits, 32 characters with a last one that is not hexadecimal,
    // and braces around too few digits.
    for (const char* bad : {"", "0123456789ABCDEFFEDCBA987654321", "0123456789ABCDEFFEDCBA987654321G", "{0123}"})
    {
        // Starts from a known id in each round, so a parser that stores words before it has
        // checked the whole text is caught.
        FUID untouched(1, 2, 3, 4);
        EXPECT_FALSE(untouched.fromString(bad)) << bad;
        EXPECT_FALSE(untouched.fromRegistryString(bad)) << bad;
        EXPECT_TRUE(untouched == FUID(1, 2, 3, 4)) << bad;
    }
    EXPECT_FALSE(back.fromString(nullptr));
}

TEST(Vst3Uid, GeneratedIdsAreValidAndDistinct)
{
    FUID a, b;
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(a != b);
}

class Base : public FObject
{
public:
    ZV_VST3_OBJECT_METHODS(Base, FObject)
    ~Base() override { ++destroyed; }
    // Counts Derived objects too, because their destruction also runs the destructor of Base.
    static inline int destroyed = 0;
};

// Naming Base as the parent links the chain that the type tests walk: Derived, Base, FObject.
class Derived : public Base
{
public:
    ZV_VST3_OBJECT_METHODS(Derived, Base)
};

// The creator owns the first reference. The count goes 1, 2 by addRef and 3 by the successful
// query, stays at 3 after the failed one, and falls through 2 and 1 to 0, where the object deletes
// itself.
TEST(Vst3Object, CountsReferencesAndDeletesOnTheLastRelease)
{
    Base::destroyed = 0;
    auto* object = new Derived();
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(object->addRef(), 2u);

    FUnknown* unknown = nullptr;
    ASSERT_EQ(object->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&unknown)), kResultOk);
    EXPECT_EQ(unknown, object->unknownCast());
    EXPECT_EQ(object->getRefCount(), 3);

    // Not null beforehand, so the test sees that a failed query clears the pointer.
    void* nothing = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->queryInterface(Vst::IComponent::iid, &nothing), kNoInterface);
    EXPECT_EQ(nothing, nullptr);
    EXPECT_EQ(object->getRefCount(), 3);

    EXPECT_EQ(unknown->release(), 2u);
    EXPECT_EQ(object->release(), 1u);
    EXPECT_EQ(Base::destroyed, 0);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(Base::destroyed, 1);
}

TEST(Vst3Object, TypeTestFollowsTheClassChain)
{
    // These live on the stack and are never released, since a last release would try to delete
    // them.
    Derived derived;
    Base base;
    struct Case
    {
        const FObject* object;
        FClassID name;
        bool isA;
        bool exactly;
    };
    const Case cases[] = {
        {&derived, "Derived", true, true}, {&derived, "Base", true, false}, {&derived, "FObject", true, false},
        {&derived, "Other", false, false}, {&derived, nullptr, false, false}, {&base, "Derived", false, false},
        {&base, "Base", true, true},
    };
    for (const auto& c : cases)
    {
        const std::string what = std::string(c.object->isA()) + " as " + (c.name ? c.name : "null");
        EXPECT_EQ(c.object->isA(c.name), c.isA) << what;
        // With false as the second argument only the object's own class counts: a Derived is a
        // Base by isA, but not exactly one.
        EXPECT_EQ(c.object->isTypeOf(c.name, false), c.exactly) << what;
    }
    EXPECT_EQ(FCast<Base>(&derived), &derived);
    EXPECT_EQ(FCast<Derived>(static_cast<FObject*>(&base)), nullptr);
    EXPECT_EQ(FCast<Derived>(nullptr), nullptr);
}

TEST(Vst3Object, GuardTurnsExceptionsIntoTheFailureCode)
{
    EXPECT_EQ(guardedHostCall([] { return tresult(kResultOk); }), kResultOk);
    EXPECT_EQ(guardedHostCall([]() -> tresult { throw std::runtime_error("boom"); }), kInternalError);
    // A thrown int is no std::exception, so the guard has to catch everything; the second argument
    // replaces the default kInternalError.
    EXPECT_EQ(guardedHostCall([]() -> tresult { throw 7; }, kResultFalse), kResultFalse);
    EXPECT_EQ(guardedHostValue(uint32(0), []() -> uint32 { throw std::bad_alloc(); }), 0u);
}

TEST(Vst3Strings, ConvertsBetweenUtf8AndUtf16WithinTheBuffer)
{
    // Eight units including the terminating zero, which leaves seven for text.
    char16 buffer[8];
    Zv::Vst3::utf8ToUtf16("Gain \xC3\xA9", buffer, 8);
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(buffer, 8), "Gain \xC3\xA9");

    // A code point outside the basic plane takes two units and is never cut in half.
    Zv::Vst3::utf8ToUtf16("abcdef\xF0\x9F\x8E\xB5", buffer, 8);
    // Six letters and a pair would fill all eight units and leave no room for the zero, so the
    // pair is dropped whole.
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(buffer, 8), "abcdef");
    Zv::Vst3::utf8ToUtf16("abcde\xF0\x9F\x8E\xB5", buffer, 8);
    // Five letters, the pair and the zero come to exactly eight.
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(buffer, 8), "abcde\xF0\x9F\x8E\xB5");

    // Malformed input becomes the replacement character, not garbage or a read past the end.
    Zv::Vst3::utf8ToUtf16("a\xC3", buffer, 8);
    // 0xC3 announces a second byte that never comes.
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(buffer, 8), "a\xEF\xBF\xBD");
    const char16 lone[] = {0xD800, 'x', 0};
    // Only the unpaired surrogate is replaced; the letter after it is kept.
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(lone, 3), "\xEF\xBF\xBDx");

    char8 ascii[4];
    Zv::Vst3::copyAscii("Stereo", ascii, 4);
    EXPECT_STREQ(ascii, "Ste");
    Zv::Vst3::copyAscii(nullptr, ascii, 4);
    EXPECT_STREQ(ascii, "");
}
}
