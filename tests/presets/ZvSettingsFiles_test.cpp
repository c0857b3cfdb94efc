/*
 * Drives settings files on disk, the XML reader and writer beneath them, the colour text form and
 * the preference tree that loads from them. The fixture tests share one pattern: put bytes at a
 * path in a fresh temporary folder, open a ZvSettingsFile on it, change its properties, let it
 * save, then read the bytes or open a second object to see what reached the disk. Two objects on
 * one path also stand in for two processes. The exclusive-rename hook and the RacingSave statics
 * are shared by the whole process, so a scope guard puts the hook back and the statics are set
 * again before use.
 */
#include "core/framework/ZvModuleConstants.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "presets/ZvSettingsXml.h"
#include "tests/support/DescriptorsUsedUp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Reads the file to its end in one go. A file that cannot be opened gives an empty string, the
// same result as an empty file.
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Turns two digits at a time into one byte, so "5052" becomes "PR". The test on i + 1 drops an odd
// last digit and avoids an underflow on empty input; text that is not hex makes std::stoi throw.
std::string fromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Puts raw bytes in place without going through the settings writer, creating the folders first
// and replacing what the file held. The stream is a temporary, so it is flushed and closed before
// the function returns and the caller can open the file at once.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

ZvPreferenceTree makeTree()
{
    ZvPreferenceTree tree;
    tree.addGroup({ "UI Preferences",
                    { ZvPreferenceItem::makeColour("text_color", "Parameter Text Color", 0xFFFFFFFFu),
                      ZvPreferenceItem::makeInt("background", "Background Mode", 1, { { "Flat", 0 }, { "Gradient", 1 } }),
                      ZvPreferenceItem::makeFloat("top_brightness", "Top Gradient Brightness", 0.5f, 0.0f, 1.0f),
                      ZvPreferenceItem::makeBool("show_bevels", "Show Bevels", true) } });
    return tree;
}

// GoogleTest builds a new fixture for each test, so no settings file carries over. The member
// order matters because path is computed from temp. The folder holding the file is not created
// here, so a test that puts something there by hand has to create it first.
struct SettingsFolder : ::testing::Test
{
    zvtest::TempFolder temp;
    fs::path path = temp.path() / "Zv Plugin Preferences/ZvShell.settings";
};
}

TEST_F(SettingsFolder, ColoursAndKeysRoundTripInTheirTextForms)
{
    ZvSettingsFile file(path, 0);
    auto& props = file.properties();
    // The text is lower-case hex without padding: 0x0A000000 loses its leading zero and is stored
    // with seven digits, "#a000000".
    const struct
    {
        std::uint32_t colour;
        const char* text;
    } saved[] = { { 0xFFFFFFFFu, "#ffffffff" }, { 0x0A000000u, "#a000000" }, { 0x80FF0000u, "#80ff0000" } };
    for (const auto& c : saved)
    {
        ZvPreferenceTree tree = makeTree();
        tree.find("text_color")->value.colour = c.colour;
        savePreferences("ZVGRT", tree, &props);
        EXPECT_EQ(props.getValue("ZVGRT_text_color").toStdString(), c.text);
        ZvPreferenceTree back = makeTree();
        // The first colour equals the factory value, so a load that did nothing would still match.
        // Starting from 0 shows that the value came from the stored text.
        back.find("text_color")->value.colour = 0;
        loadPreferences("ZVGRT", back, &props);
        EXPECT_EQ(back.find("text_color")->value.colour, c.colour);
    }
    // Text without "#" is read as decimal and text with it as hex, skipping characters that are
    // not digits. Both keep the low 32 bits: "#123456789" drops its leading 1, 4294967296 is 2^32
    // and gives 0, and 8589934847 is 2 * 2^32 + 255 and gives 0xFF. A minus sign wraps, so "-1"
    // has all bits set.
    const struct
    {
        const char* text;
        std::uint32_t colour;
    } stored[] = { { "255", 0xFFu }, { "#80ff0000", 0x80FF0000u }, { "#12 34-56:78", 0x12345678u },
                   { "#123456789", 0x23456789u }, { "4294967296", 0u }, { "8589934847", 0xFFu }, { "-1", 0xFFFFFFFFu } };
    for (const auto& s : stored)
    {
        props.setValue("ZVGRT_text_color", s.text);
        ZvPreferenceTree tree = makeTree();
        loadPreferences("ZVGRT", tree, &props);
        EXPECT_EQ(tree.find("text_color")->value.colour, s.colour) << s.text;
    }
    EXPECT_TRUE(file.saveIfNeeded());
    EXPECT_NE(readText(path).find("ZVGRT_show_bevels"), std::string::npos);
}

TEST_F(SettingsFolder, MissingKeysKeepFactoryValuesAndStoredOnesReplaceThem)
{
    ZvSettingsFile file(path, 0);
    auto& props = file.properties();
    // Two of the four keys are stored, both with values other than the defaults, so one load shows
    // both outcomes: these two change while background and text_color stay as makeTree set them.
    props.setValue("ZVGRT_show_bevels", false);
    props.setValue("ZVGRT_top_brightness", 0.75);
    ZvPreferenceTree tree = makeTree();
    loadPreferences("ZVGRT", tree, &props);
    EXPECT_FALSE(tree.find("show_bevels")->value.b);
    EXPECT_FLOAT_EQ(tree.find("top_brightness")->value.f, 0.75f);
    EXPECT_EQ(tree.find("background")->value.i, 1);
    EXPECT_EQ(tree.find("text_color")->value.colour, 0xFFFFFFFFu);
    EXPECT_TRUE(tree.find("show_bevels")->differsFromDefault());
    EXPECT_FALSE(tree.find("background")->differsFromDefault());

    // A copy has its own index; resetting it leaves the original alone.
    ZvPreferenceTree copy = tree;
    copy.find("show_bevels")->resetToDefault();
    EXPECT_TRUE(copy.find("show_bevels")->value.b);
    EXPECT_FALSE(tree.find("show_bevels")->value.b);
    EXPECT_EQ(copy.find("nothing"), nullptr);
}

TEST_F(SettingsFolder, DamagedFileIsKeptAsideAndDefaultsUsed)
{
    fs::create_directories(path.parent_path());
    {
        // The tag is cut off before its end, as an interrupted write would leave it. The temporary
        // stream closes here, so the bytes are complete before they are read back.
        std::ofstream(path) << "<PROPERTIES><VALUE name=\"x\" val=\"1\"";
    }
    const std::string damaged = readText(path);
    {
        ZvSettingsFile file(path, 0);
        EXPECT_FALSE(file.properties().containsKey("x"));
        EXPECT_EQ(readText(path.string() + ".bad"), damaged);
        // There is no explicit save, so this change has to be on disk by the time the scope
        // destroys the object. The check after it would otherwise find no "fresh".
        file.properties().setValue("fresh", 7);
    }
    ZvSettingsFile again(path, 0);
    EXPECT_EQ(again.properties().getIntValue("fresh"), 7);
    // The good save must leave the copy alone, as it is now the one place that still holds the
    // damaged text.
    EXPECT_EQ(readText(path.string() + ".bad"), damaged);
}

// Runs each malformed input through the same cycle: open, find no values, find the exact bytes
// under ".bad", save a new value and read it back. Rejection is all or nothing, so the file with
// too many values yields no keys although its entries are well formed one by one.
TEST_F(SettingsFolder, HostileFilesAreKeptAsideAndTheNextSaveIsReadable)
{
    std::string deep = "<PROPERTIES>";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    for (int i = 0; i < 5000; ++i)
        deep += "</a>";
    deep += "</PROPERTIES>";
    std::string many = "<PROPERTIES>";
    // The loop includes the limit itself and so makes kMaxSettingsValues + 1 entries, the smallest
    // count that is refused.
    for (std::size_t i = 0; i <= kMaxSettingsValues; ++i)
        many += "<VALUE name=\"k" + std::to_string(i) + "\" val=\"1\"/>";
    many += "</PROPERTIES>";
    std::string binaryMinCount = "PROP";
    // INT_MIN is the extreme negative count and has no positive counterpart in 32 bits. It is
    // appended in the byte order of the machine running the test.
    const std::int32_t minCount = INT_MIN;
    binaryMinCount.append(reinterpret_cast<const char*>(&minCount), 4);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "nested value", "<PROPERTIES><VALUE name=\"a\"><X>t<Y><Z/></Y></X></VALUE></PROPERTIES>" },
        { "processing instruction", "<PROPERTIES><?x?>?" },
        { "cut-off UTF-8", "<PROPERTIES>\xE1" },
        { "deep nesting", deep },
        { "binary, INT_MIN count", binaryMinCount },
        { "binary, overlong NUL colour",
          fromHex("50524f50010000005a564752545f746578745f636f6c6f720031c080") + std::string(40, 'A') + '\0' },
        { "overlong NUL in a value", "<PROPERTIES><VALUE name=\"a\" val=\"1\xC0\x80\"/></PROPERTIES>" },
        { "NUL reference", "<PROPERTIES><VALUE name=\"a\" val=\"&#0;\"/></PROPERTIES>" },
        { "unknown entity", "<PROPERTIES><VALUE name=\"a\" val=\"&bogus;\"/></PROPERTIES>" },
        { "text after the root", "<PROPERTIES/>x" },
        { "empty file", "" },
        { "too many values", many },
        { "too large", "<PROPERTIES><VALUE name=\"a\" val=\"" + std::string(kMaxSettingsFileBytes, 'x') + "\"/></PROPERTIES>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The name must be free again before the next case. With the previous copy still there,
        // the new one would get a numbered name and the comparison below would read the old bytes.
        fs::remove(path.string() + ".bad");
        writeBytes(path, c.bytes);
        {
            ZvSettingsFile file(path, 0);
            EXPECT_TRUE(file.properties().getAllProperties().getAllKeys().isEmpty());
            EXPECT_EQ(readText(path.string() + ".bad"), c.bytes);
            file.properties().setValue("fresh", 7);
        }
        ZvSettingsFile again(path, 0);
        EXPECT_EQ(again.properties().getIntValue("fresh"), 7);
        EXPECT_EQ(readText(path.string() + ".bad"), c.bytes) << "what we wrote was read back whole";
    }
}

namespace
{
// Lists whatever stands beside the settings file, not just ".bad" names, so an empty result also
// rules out leftover temporary files. Directory order is unspecified, hence the sort. The folder
// must exist, or directory_iterator throws.
std::vector<std::string> keptAside(const fs::path& path)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (const auto name = entry.path().filename().string(); name != path.filename().string())
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}
}

TEST_F(SettingsFolder, AFileThatCannotBeOpenedIsLeftAsItIsAndNeverSavedOver)
{
    const std::string mine = "<PROPERTIES><VALUE name=\"Grolt.uiSize\" val=\"150\"/></PROPERTIES>";
    const struct
    {
        const char* what;
        // Each function sets up its obstacle, runs the given open and lifts the obstacle before it
        // returns. The checks that follow need to open files themselves, so nothing may stay
        // blocked.
        std::function<void(const std::function<void()>&)> blocked;
        const char* cause;
    } cases[] = {
        { "descriptor limit reached",
          [](const std::function<void()>& open) {
              zvtest::DescriptorsUsedUp used;
              open();
          },
          "Too many open files" },
        { "mode 000",
          [&](const std::function<void()>& open) {
              // Mode 000 does not stop a privileged process, so the open goes through the helper
              // instead of being called directly. The permissions are restored afterwards because
              // the later reads of the same path depend on them.
              fs::permissions(path, fs::perms::none);
              zvtest::runBoundByFilePermissions(open);
              fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
          },
          "Permission denied" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeBytes(path, mine);
        zvtest::LogCapture log;
        // Held by pointer so that the object can be constructed while the obstacle is up and still
        // be used once it is gone.
        std::unique_ptr<ZvSettingsFile> file;
        c.blocked([&] { file = std::make_unique<ZvSettingsFile>(path, -1); });
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->isKeptUnread());
        EXPECT_FALSE(file->properties().containsKey("Grolt.uiSize")) << "defaults for this session";
        EXPECT_NE(log.text().find(c.cause), std::string::npos) << log.text();
        // Readable again, and still never saved over this session.
        file->properties().setValue("Grolt.uiSize", 90);
        EXPECT_FALSE(file->saveIfNeeded());
        // Destroying the object before the bytes are compared also covers any save made on
        // closing, not just the explicit one refused above.
        file.reset();
        EXPECT_EQ(readText(path), mine);
        // The message is evaluated only when the expectation fails, so front() is not reached with
        // an empty list.
        EXPECT_TRUE(keptAside(path).empty()) << keptAside(path).front();
        // The refusal to save belongs to the object that failed to read, not to the path. A new
        // object reads the same file normally and finds 150.
        ZvSettingsFile again(path, -1);
        EXPECT_EQ(again.properties().getIntValue("Grolt.uiSize"), 150);
    }
}

TEST_F(SettingsFolder, WhatIsNotARegularFileIsLeftInPlace)
{
    fs::create_directories(path.parent_path());
    // A plain blocking open of a FIFO for reading waits until a writer appears, and there is none
    // here, so a reader that did not look at the file type first would hang this test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    {
        ZvSettingsFile file(path, -1);
        file.properties().setValue("k", 1);
        EXPECT_FALSE(file.saveIfNeeded());
    }
    // symlink_status looks at the name itself without following a link, so this fails if the save
    // put a regular file in its place.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
}

// The file systems the settings meet: one with an exclusive rename, and one without (nor hard links, which
// the fallback never needs).
int renameWithoutNoReplace(const char*, const char*)
{
    // renameat2 reports EINVAL when the file system does not support the flag, so a caller that
    // looks at errno sees the same failure as on such a system.
    errno = EINVAL;
    return -1;
}

// The damaged-file tests below run once per entry, so the same promises are checked on both ways
// of keeping a file aside.
struct ExclusiveRenameCase
{
    const char* name;
    ZvExclusiveRename rename; // nullptr: the system's
};
const ExclusiveRenameCase exclusiveRenameCases[] = { { "exclusive rename", nullptr },
                                                     { "no exclusive rename", renameWithoutNoReplace } };

// Installs a rename function for one scope. The setter returns the function it replaced, which the
// destructor puts back, also when an ASSERT leaves the test early. Without that, the replacement
// would stay active for later tests in this process.
struct ScopedExclusiveRename
{
    explicit ScopedExclusiveRename(ZvExclusiveRename rename) : previous(setExclusiveRenameForTesting(rename)) {}
    ~ScopedExclusiveRename() { setExclusiveRenameForTesting(previous); }
    ZvExclusiveRename previous;
};

TEST_F(SettingsFolder, EveryDamagedFileIsKeptUnderANameOfItsOwn)
{
    for (const ExclusiveRenameCase& c : exclusiveRenameCases)
    {
        SCOPED_TRACE(c.name);
        // Empties the folder between the two passes so that the numbering starts again at ".bad".
        fs::remove_all(path.parent_path());
        const ScopedExclusiveRename seam(c.rename);
        std::vector<std::string> damaged;
        for (int i = 0; i < 3; ++i)
        {
            // The round number makes the three damaged texts differ, which lets the checks at the
            // end tell which text ended up under which name.
            damaged.push_back("<PROPERTIES><VALUE name=\"x\" val=\"" + std::to_string(i) + "\"");
            writeBytes(path, damaged.back());
            ZvSettingsFile file(path, -1);
            EXPECT_FALSE(file.isKeptUnread());
            // Checked just for the forced fallback, since an exclusive rename may already have
            // moved the file away. A link count of 1 rules out a hard link to the copy.
            if (c.rename != nullptr)
            {
                // Copied, not linked: the file stays in place until the save replaces it.
                EXPECT_EQ(readText(path), damaged.back());
                struct stat info {};
                ASSERT_EQ(::stat(path.c_str(), &info), 0);
                EXPECT_EQ(info.st_nlink, 1u);
            }
            // A second reader of the same damaged file keeps no second copy.
            ZvSettingsFile second(path, -1);
            // In the fallback the damaged file is still in place at this point, so the second
            // reader meets bytes that have been kept already. The exact list of three names below
            // would show any extra copy.
            EXPECT_FALSE(second.isKeptUnread());
            file.properties().setValue("fresh", i);
            EXPECT_TRUE(file.saveIfNeeded());
        }
        const std::string name = path.filename().string();
        // The first file takes the plain ".bad" name and later ones count up from 1. Comparing the
        // contents as well shows that no earlier copy was overwritten.
        EXPECT_EQ(keptAside(path), (std::vector<std::string> { name + ".bad", name + ".bad.1", name + ".bad.2" }));
        EXPECT_EQ(readText(path.string() + ".bad"), damaged[0]);
        EXPECT_EQ(readText(path.string() + ".bad.1"), damaged[1]);
        EXPECT_EQ(readText(path.string() + ".bad.2"), damaged[2]);
        ZvSettingsFile again(path, -1);
        EXPECT_EQ(again.properties().getIntValue("fresh"), 2);
    }
}

// Another process saves (a whole file renamed over the name) just as this one keeps the damaged file aside.
struct RacingSave
{
    // The hook is a plain function pointer and cannot carry state, so the scenario lives in
    // statics. All four must be set before the hook is installed; saved in particular has to be
    // false, or the race does not happen.
    static inline fs::path target;
    static inline std::string bytes;
    static inline ZvExclusiveRename then = nullptr; // nullptr: the system's exclusive rename
    static inline bool saved = false;

    // On the first call that moves the target, puts the other process's complete file in its place
    // and then carries out the requested rename. The caller judged the file damaged, but what it
    // now moves is a good one. Later calls pass straight through, so a retry is not raced again.
    static int rename(const char* from, const char* to)
    {
        if (!saved && target == from)
        {
            saved = true;
            // The temporary file stands in the same folder, and so on the same file system, which
            // lets the plain rename replace the target in one step.
            const fs::path temporary = target.string() + ".other-process";
            writeBytes(temporary, bytes);
            EXPECT_EQ(::rename(temporary.c_str(), target.c_str()), 0);
        }
        if (then != nullptr)
            return then(from, to);
        // With RENAME_NOREPLACE the call fails when the destination exists instead of overwriting
        // it, so a copy kept earlier survives.
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    }
};

TEST_F(SettingsFolder, ASaveOfAnotherProcessInPlaceOfADamagedFileIsReadAndNeverRemovedOrKeptAside)
{
    std::string other;
    std::string error;
    // The other process's file comes from the real writer, so it is a valid file. Its 125 differs
    // from the 90 in the damaged text, which shows which of the two was read.
    ASSERT_TRUE(writeSettingsXml({ { "Grolt.uiSize", "125" } }, other, error)) << error;
    const std::string damaged = "<PROPERTIES><VALUE name=\"Grolt.uiSize\" val=\"90\"";
    for (const ExclusiveRenameCase& c : exclusiveRenameCases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(path.parent_path());
        writeBytes(path, damaged);
        RacingSave::target = path;
        RacingSave::bytes = other;
        RacingSave::then = c.rename;
        RacingSave::saved = false;
        const ScopedExclusiveRename seam(RacingSave::rename);
        {
            ZvSettingsFile file(path, -1);
            // If the hook was not reached with the settings path, no race took place and the
            // checks below would prove nothing, so the test stops here.
            ASSERT_TRUE(RacingSave::saved);
            EXPECT_FALSE(file.isKeptUnread());
            EXPECT_EQ(file.properties().getIntValue("Grolt.uiSize"), 125) << "the other process's save is read";
            EXPECT_EQ(readText(path), other);
            file.properties().setValue("mine", 1);
            EXPECT_TRUE(file.saveIfNeeded());
        }
        // What was kept aside is the damaged file only, when anything.
        for (const std::string& name : keptAside(path))
            EXPECT_EQ(readText(path.parent_path() / name), damaged) << name;
        // Both values must be there: 125 from the other process and 1 from this one, so the save
        // added to the file it found instead of replacing it with its own view.
        ZvSettingsFile again(path, -1);
        EXPECT_EQ(again.properties().getIntValue("Grolt.uiSize"), 125);
        EXPECT_EQ(again.properties().getIntValue("mine"), 1);
    }
}

TEST(SettingsXml, ReadsTheFormInItsSpellings)
{
    // The cases cover a declaration with CRLF line ends, a byte order mark, comments, either kind
    // of quote and character references: &#x41; and &#66; give "AB". An entry without a name, or
    // with an empty one, is skipped without an error, while a missing val reads as an empty value.
    const struct
    {
        const char* text;
        ZvSettingsValues values;
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES/>\r\n", {} },
        { "\xEF\xBB\xBF<PROPERTIES>\n  <!-- mine -->\n  <VALUE name='a' val='1'/>\n</PROPERTIES>", { { "a", "1" } } },
        { "<PROPERTIES><VALUE\n   name=\"b\"\n   val=\"&#x41;&#66;&lt;&amp;\" ></VALUE></PROPERTIES >", { { "b", "AB<&" } } },
        { "<PROPERTIES><VALUE val=\"no name\"/><VALUE name=\"\" val=\"x\"/><VALUE name=\"c\"/></PROPERTIES>",
          { { "c", "" } } },
    };
    for (const auto& c : cases)
    {
        ZvSettingsValues read;
        std::string error;
        EXPECT_TRUE(readSettingsXml(c.text, read, error)) << c.text << ": " << error;
        EXPECT_EQ(read, c.values) << c.text;
    }
    ZvSettingsValues read;
    std::string error;
    std::string written;
    // The value mixes the characters that have a meaning in markup with a newline, which XML
    // readers turn into a space when it stands raw in an attribute, and a control character. All
    // must come back unchanged.
    ASSERT_TRUE(writeSettingsXml({ { "k", "a\"b'<c>&\n\x01" } }, written, error)) << error;
    ASSERT_TRUE(readSettingsXml(written, read, error)) << error;
    EXPECT_EQ(read, (ZvSettingsValues{ { "k", "a\"b'<c>&\n\x01" } }));
}

TEST(SettingsXml, TheWriterRefusesWhatTheReaderWouldNotReadBack)
{
    ZvSettingsValues many;
    for (std::size_t i = 0; i <= kMaxSettingsValues; ++i)
        many.emplace_back("k" + std::to_string(i), "1");
    // Values with a NUL are built with an explicit length, since a C string would stop at it. The
    // last case is below the size limit as given, but "&" takes five bytes as "&amp;", so a
    // quarter of the limit grows to five quarters of it.
    const struct
    {
        const char* what;
        ZvSettingsValues values;
    } cases[] = {
        { "NUL in a value", { { "a", std::string("x\0y", 3) } } },
        { "NUL in a name", { { std::string("a\0b", 3), "1" } } },
        { "empty name", { { "", "1" } } },
        { "lone surrogate", { { "a", "\xED\xA0\x80" } } },
        { "cut-off UTF-8", { { "a", "\xE1" } } },
        { "too many values", many },
        { "too large", { { "a", std::string(kMaxSettingsFileBytes, 'x') } } },
        { "too large once escaped", { { "a", std::string(kMaxSettingsFileBytes / 4, '&') } } },
    };
    for (const auto& c : cases)
    {
        // The marker shows that a refused write leaves the caller's string as it was instead of
        // half filled.
        std::string out = "untouched";
        std::string error;
        EXPECT_FALSE(writeSettingsXml(c.values, out, error)) << c.what;
        EXPECT_EQ(out, "untouched") << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The largest that fits reads back.
    many.pop_back();
    // With one entry removed, exactly kMaxSettingsValues remain, so the limit itself is allowed
    // and both the writer and the reader accept it.
    std::string out;
    std::string error;
    ASSERT_TRUE(writeSettingsXml(many, out, error)) << error;
    ZvSettingsValues read;
    ASSERT_TRUE(readSettingsXml(out, read, error)) << error;
    EXPECT_EQ(read, many);
}

TEST_F(SettingsFolder, ASaveThatCannotBeReadBackAnswersFailureAndLeavesTheFile)
{
    {
        ZvSettingsFile file(path, -1);
        file.properties().setValue("keep", 1);
        ASSERT_TRUE(file.saveIfNeeded());
    }
    const std::string saved = readText(path);
    // The file already holds "keep", so adding kMaxSettingsValues more goes one over the limit.
    // The long value has 1 << 20, or 1048576, characters before any markup is added.
    const struct
    {
        const char* what;
        std::function<void(juce::PropertySet&)> change;
    } cases[] = {
        { "lone surrogate", [](juce::PropertySet& p) { p.setValue("a", juce::String::charToString(0xD800)); } },
        { "too many values",
          [](juce::PropertySet& p) {
              for (std::size_t i = 0; i < kMaxSettingsValues; ++i)
                  p.setValue("k" + juce::String(static_cast<int>(i)), 1);
          } },
        { "value over 1 MiB",
          [](juce::PropertySet& p) { p.setValue("a", juce::String::repeatedString("x", 1 << 20)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZvSettingsFile file(path, -1);
        c.change(file.properties());
        EXPECT_FALSE(file.saveIfNeeded());
        // The change stays pending after the failure, so a later save can still write it once the
        // cause is gone.
        EXPECT_TRUE(file.needsToBeSaved());
        EXPECT_TRUE(readText(path) == saved) << "the file was replaced";
        // Counts the entries in the folder; the one allowed is the settings file itself.
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
            << "no temporary file is left";
        // Takes the offending values out again, leaving "keep" alone, so that a save made when the
        // object is destroyed cannot alter the file the next case compares with. Removing keys
        // that this case did not set has no effect.
        file.properties().removeValue("a");
        for (std::size_t i = 0; i < kMaxSettingsValues; ++i)
            file.properties().removeValue("k" + juce::String(static_cast<int>(i)));
    }
    ZvSettingsFile again(path, -1);
    EXPECT_EQ(again.properties().getIntValue("keep"), 1);
    EXPECT_FALSE(fs::exists(path.string() + ".bad"));
}

// A raw NUL costs one entry, not the whole file: "b" still loads and no ".bad" appears. This
// differs from a NUL written as a character reference, which makes the file count as damaged.
TEST_F(SettingsFolder, AValueHoldingARawNulTakesItsDefaultInsteadOfBeingCut)
{
    // The NUL is appended as a single character because a string literal passed to operator+ would
    // end at it.
    writeBytes(path, std::string("<PROPERTIES><VALUE name=\"a\" val=\"x") + '\0' +
                         "y\"/><VALUE name=\"b\" val=\"2\"/></PROPERTIES>");
    {
        ZvSettingsFile file(path, -1);
        EXPECT_FALSE(file.properties().containsKey("a"));
        EXPECT_EQ(file.properties().getIntValue("b"), 2);
        file.properties().setValue("c", 3);
    }
    ZvSettingsFile again(path, -1);
    EXPECT_FALSE(fs::exists(path.string() + ".bad"));
    EXPECT_EQ(again.properties().getIntValue("b"), 2);
    EXPECT_EQ(again.properties().getIntValue("c"), 3);
}

TEST_F(SettingsFolder, TheSaveNeverOpensWhatStandsAtItsTemporaryName)
{
    fs::path temporary = path;
    // Spells out the temporary name a save in this process uses. It has to follow any change to
    // that name, or the planted link and FIFO would not be in the way and the test would pass
    // without testing anything.
    temporary += ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const fs::path outside = temp.path() / "bashrc";
    fs::create_directories(path.parent_path());
    for (const bool fifo : { false, true })
    {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        // Clears what the previous round left, so the symlink or FIFO can be created; removing a
        // name that does not exist is not an error.
        fs::remove(path);
        fs::remove(temporary);
        writeBytes(outside, "mine\n");
        int reader = -1;
        if (fifo)
        {
            ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
            // A reader, so that a save that opened the FIFO would not block but write into it.
            reader = ::open(temporary.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
        }
        else
            fs::create_symlink(outside, temporary);
        {
            ZvSettingsFile file(path, -1);
            file.properties().setValue("k", 5);
            EXPECT_TRUE(file.saveIfNeeded());
        }
        // Opening the link for writing would have changed this file, which stands outside the
        // settings folder.
        EXPECT_EQ(readText(outside), "mine\n");
        // The name is checked without following links, so a save that renamed the planted link or
        // FIFO into place fails here even if its content reads correctly.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        ZvSettingsFile again(path, -1);
        EXPECT_EQ(again.properties().getIntValue("k"), 5);
        if (reader >= 0)
        {
            char byte = 0;
            // A non-blocking read gives 0 when no writer is connected and -1 when one is but has
            // sent nothing. A positive count means that bytes went into the FIFO.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO was written";
            ::close(reader);
        }
    }
}

TEST(ColourText, TextThatIsNotUtf8GivesTheFallback)
{
    // The bad bytes come after digits that would parse by themselves, so the text is rejected as a
    // whole instead of being read up to the fault.
    EXPECT_EQ(parseColourText("1\xC0\x80" + std::string(40, 'A'), 0x12345678u), 0x12345678u);
    EXPECT_EQ(parseColourText("#ff\xE1", 0x12345678u), 0x12345678u);
    EXPECT_EQ(parseColourText("#80ff0000", 0u), 0x80FF0000u);
}

// Files the toolkit's property file wrote read the same, and what we write reads the same in it.
TEST_F(SettingsFolder, FilesReadTheSameAsTheToolkitsPropertyFileReadsThem)
{
    const std::pair<const char*, juce::String> values[] = {
        { "plain", "150" },
        { "quoted", "say \"hi\" & 'bye' <now>" },
        { "lines", "one\ntwo\r\tthree" },
        { "unicode", juce::String::fromUTF8("gr\xC3\xBC\xC3\x9F \xE2\x88\x9E \xF0\x9F\x8E\xB5") },
        { "long", juce::String::repeatedString("0123456789", 30) },
        { "ZVGRT_text_color", "#80ff0000" },
        { "empty", "" },
    };
    juce::PropertiesFile::Options options;
    // In JUCE a negative delay turns off the timed save, so the file is written by the explicit
    // save() below and not at some later moment.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    fs::create_directories(path.parent_path());
    const juce::File target(path.string());
    {
        juce::PropertiesFile toolkit(target, options);
        for (const auto& [key, value] : values)
            toolkit.setValue(key, value);
        ASSERT_TRUE(toolkit.save());
    }
    {
        ZvSettingsFile file(path, 0);
        EXPECT_FALSE(fs::exists(path.string() + ".bad"));
        // The count shows that no entries were added or lost, which the comparison key by key
        // would not notice for extra ones.
        EXPECT_EQ(file.properties().getAllProperties().size(), static_cast<int>(std::size(values)));
        for (const auto& [key, value] : values)
            EXPECT_EQ(file.properties().getValue(key), value) << key;
        // A value that looks like XML is stored as text.
        file.properties().setValue("xmlish", "<?x?>?");
    }
    // Opened after the scope above has closed, so the toolkit now reads the file as rewritten with
    // the extra "xmlish" value.
    juce::PropertiesFile toolkit(target, options);
    EXPECT_TRUE(toolkit.isValidFile());
    for (const auto& [key, value] : values)
        EXPECT_EQ(toolkit.getValue(key), value) << key;
    ZvSettingsFile again(path, 0);
    EXPECT_EQ(again.properties().getValue("xmlish"), "<?x?>?");
}

TEST_F(SettingsFolder, PreferencesOutsideTheirRangeOrChoicesTakeTheDefault)
{
    ZvSettingsFile file(path, 0);
    auto& props = file.properties();
    // Builds a new tree for each case so that no loaded value carries over. The factory values are
    // 2.0 within 1 to 6, choice 1 of 0, 1 and 2, and a plain 3.
    const auto tree = [] {
        ZvPreferenceTree t;
        t.addGroup({ "Knobs",
                     { ZvPreferenceItem::makeFloat("ring_width", "Ring Width", 2.0f, 1.0f, 6.0f),
                       ZvPreferenceItem::makeInt("knob_type", "Knob Type", 1, { { "Flat", 0 }, { "Round", 1 }, { "Chrome", 2 } }),
                       ZvPreferenceItem::makeInt("count", "Count", 3) } });
        return t;
    };
    // Both ends of the range are allowed, while 6.5, 0 and the values that are not finite give the
    // default 2.0. A choice is converted to an int first and checked afterwards: "abc" and ""
    // become 0, which is a listed choice and is kept, while 5, -1 and 3 are not listed and give 1.
    const struct
    {
        const char* ringWidth;
        float ringRead;
        const char* knobType;
        int knobRead;
    } cases[] = {
        { "6", 6.0f, "2", 2 },       { "1", 1.0f, "0", 0 },     { "3.5", 3.5f, "1", 1 },
        { "6.5", 2.0f, "5", 1 },     { "0", 2.0f, "-1", 1 },    { "12", 2.0f, "3", 1 },
        { "nan", 2.0f, "abc", 0 },   { "inf", 2.0f, "1.7", 1 }, { "-inf", 2.0f, "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.ringWidth) + " / " + c.knobType);
        props.setValue("ZVGRT_ring_width", c.ringWidth);
        props.setValue("ZVGRT_knob_type", c.knobType);
        props.setValue("ZVGRT_count", 77);
        ZvPreferenceTree t = tree();
        // 4.0 is in range but is not the default, so a bad stored value must actively restore 2.0;
        // a load that just skipped it would leave 4.0.
        t.find("ring_width")->value.f = 4.0f;
        loadPreferences("ZVGRT", t, &props);
        EXPECT_FLOAT_EQ(t.find("ring_width")->value.f, c.ringRead);
        EXPECT_EQ(t.find("knob_type")->value.i, c.knobRead);
        EXPECT_EQ(t.find("count")->value.i, 77) << "an int without choices takes any number";
    }
}

TEST(SettingsFiles, LiveInTheXdgConfigFolderAndAreSavedWhenTheLastPlugInGoes)
{
    zvtest::TempFolder config;
    zvtest::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    // Called after the variable is set, so that files opened earlier in this process are closed
    // and the getters below open theirs under the temporary folder.
    releaseSettingsFiles();
    // A picker index of 5 or -1 is stored as given but read as 0, while 2 is passed through. The
    // limit is applied on reading, so callers should use the getter and not the raw property.
    getAppPreferences()->setValue("global_color_picker", 5);
    EXPECT_EQ(getGlobalColorPicker(), 0);
    getAppPreferences()->setValue("global_color_picker", -1);
    EXPECT_EQ(getGlobalColorPicker(), 0);
    getAppPreferences()->setValue("global_color_picker", 2);
    EXPECT_EQ(getGlobalColorPicker(), 2);
    setAutoApplySelectedPreset(true);
    getShellSettings()->setValue("GROLT_SML", 150);
    // Neither key has been stored yet, so each call returns the fallback it was given.
    EXPECT_TRUE(getPluginsSettingBool("useLayer", true));
    EXPECT_FALSE(getPluginsSettingBool("useAsync", false));
    getPluginsSettings()->setValue("useAsync", true);

    // Nothing is written before the deferred save ...
    const fs::path app = config.path() / "VekConsole3d/VekConsole3d.prefs";
    const fs::path shell = config.path() / "Zv Plugin Preferences/ZvShell.settings";
    const fs::path plugins = config.path() / "Zv Plugin Preferences/ZvPlugins.settings";
    EXPECT_FALSE(fs::exists(shell));
    // ... but the last plug-in going writes every pending change.
    notePlugInCreated();
    // The pair takes the number of live plug-ins from one back to none, which triggers the save.
    // The test depends on no other plug-in being counted at the time.
    notePlugInDestroyed();
    EXPECT_NE(readText(app).find("auto_apply_selected_preset"), std::string::npos);
    EXPECT_NE(readText(shell).find("GROLT_SML"), std::string::npos);
    EXPECT_NE(readText(plugins).find("useAsync"), std::string::npos);

    // Module exit saves and closes; the next use reads the file back.
    getShellSettings()->setValue("GROLT_SML", 90);
    releaseModuleObjects();
    EXPECT_NE(readText(shell).find("\"90\""), std::string::npos);
    // The getter is called afresh because the object it returned earlier was closed by the release
    // above; a pointer kept from before must not be used.
    EXPECT_EQ(getShellSettings()->getIntValue("GROLT_SML"), 90);
    EXPECT_TRUE(getAutoApplySelectedPreset());
    // Locals are destroyed in reverse order, the environment first and then the folder. Closing
    // the files here keeps them from outliving the folder they belong to.
    releaseSettingsFiles();
}

namespace
{
using Values = std::map<std::string, std::string>;

// Copies the properties into a sorted map, so comparisons do not depend on the order in which keys
// were set. Keys and values are parallel arrays matched by index, and keys that differ in case
// stay apart.
Values valuesOf(juce::PropertySet& set)
{
    Values out;
    const auto& all = set.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        out[all.getAllKeys()[i].toStdString()] = all.getAllValues()[i].toStdString();
    return out;
}
}

// Two files on one path stand for two processes: B read the file before A saved, then saves its own changes.
TEST_F(SettingsFolder, ASaveKeepsWhatAnotherSaveWroteSinceItsRead)
{
    // Each case starts from old=0 and other=0 and applies a, saves, then applies b, saves. A save
    // carries over just the keys its own object changed since its read. When A removes "old", B
    // still holds old=0 in memory but has not touched it, so saving y=b gives other=0 and y=b and
    // does not bring "old" back.
    const struct
    {
        const char* what;
        std::function<void(juce::PropertySet&)> a;
        std::function<void(juce::PropertySet&)> b;
        Values expected;
    } cases[] = {
        { "each sets its own key",
          [](juce::PropertySet& p) { p.setValue("x", "a"); },
          [](juce::PropertySet& p) { p.setValue("y", "b"); },
          { { "old", "0" }, { "other", "0" }, { "x", "a" }, { "y", "b" } } },
        { "B removes a key it had",
          [](juce::PropertySet& p) { p.setValue("x", "a"); },
          [](juce::PropertySet& p) { p.removeValue("old"); },
          { { "other", "0" }, { "x", "a" } } },
        { "A removes a key B left alone",
          [](juce::PropertySet& p) { p.removeValue("old"); },
          [](juce::PropertySet& p) { p.setValue("y", "b"); },
          { { "other", "0" }, { "y", "b" } } },
        { "both change one key: the later save wins",
          [](juce::PropertySet& p) { p.setValue("old", "a"); },
          [](juce::PropertySet& p) { p.setValue("old", "b"); },
          { { "old", "b" }, { "other", "0" } } },
        { "B sets a key A removed",
          [](juce::PropertySet& p) { p.removeValue("old"); },
          [](juce::PropertySet& p) { p.setValue("old", "b"); },
          { { "old", "b" }, { "other", "0" } } },
        { "keys differing only in case are two keys",
          [](juce::PropertySet& p) { p.setValue("X", "a"); },
          [](juce::PropertySet& p) { p.setValue("x", "b"); },
          { { "X", "a" }, { "old", "0" }, { "other", "0" }, { "x", "b" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        {
            ZvSettingsFile seed(path, -1);
            seed.properties().setValue("old", "0");
            seed.properties().setValue("other", "0");
            ASSERT_TRUE(seed.saveIfNeeded());
        }
        // Both objects must be opened before either one saves; otherwise B would start from A's
        // result and there would be nothing to merge.
        ZvSettingsFile a(path, -1);
        ZvSettingsFile b(path, -1);
        c.a(a.properties());
        ASSERT_TRUE(a.saveIfNeeded());
        c.b(b.properties());
        ASSERT_TRUE(b.saveIfNeeded());
        // The temporary object lives until the end of the full expression, so the reference from
        // properties() is still valid while the values are copied.
        EXPECT_EQ(valuesOf(ZvSettingsFile(path, -1).properties()), c.expected);
        EXPECT_EQ(valuesOf(b.properties()), c.expected) << "the saver now holds what it wrote";

        // A's next save keeps B's changes too, though A never read them.
        a.properties().setValue("later", "a");
        ASSERT_TRUE(a.saveIfNeeded());
        Values withLater = c.expected;
        withLater["later"] = "a";
        // A had not seen B's result, yet its second save writes that result plus one key. The
        // changes A saved the first time must not be applied again, or in the case where both set
        // "old" A's value would come back over B's.
        EXPECT_EQ(valuesOf(ZvSettingsFile(path, -1).properties()), withLater);
    }
}

TEST_F(SettingsFolder, ASaveOverAFileDamagedSinceItsReadKeepsTheDamagedOneAside)
{
    // Opened while no file exists, so the damage is met for the first time during the save, when
    // the current file is read for merging.
    ZvSettingsFile file(path, -1);
    writeBytes(path, "<PROPERTIES><VALUE name=");
    file.properties().setValue("x", "a");
    ASSERT_TRUE(file.saveIfNeeded());
    EXPECT_EQ(readText(path.string() + ".bad"), "<PROPERTIES><VALUE name=");
    EXPECT_EQ(valuesOf(ZvSettingsFile(path, -1).properties()), (Values{ { "x", "a" } }));
}

TEST_F(SettingsFolder, ASaveWaitsForTheFoldersLockAndFailsWhileAnotherKeepsIt)
{
    {
        ZvSettingsFile seed(path, -1);
        seed.properties().setValue("old", "0");
        ASSERT_TRUE(seed.saveIfNeeded());
    }
    const std::string saved = readText(path);
    ZvSettingsFile file(path, -1);
    file.properties().setValue("x", "a");
    {
        // The lock is on the folder itself. flock belongs to the open file description, so a
        // second open in the same process conflicts just as another process would.
        const int other = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        // The same thread holds the lock, so the save has to give up after a while; waiting
        // without a limit would hang here.
        EXPECT_FALSE(file.saveIfNeeded());
        EXPECT_TRUE(file.needsToBeSaved());
        EXPECT_EQ(readText(path), saved);
        ::close(other);
    }
    // Closing the descriptor released the lock, so the pending change can now be written by simply
    // trying again.
    EXPECT_TRUE(file.saveIfNeeded());
    EXPECT_EQ(valuesOf(ZvSettingsFile(path, -1).properties()), (Values{ { "old", "0" }, { "x", "a" } }));
}

TEST_F(SettingsFolder, AFileThatCannotBeReadAtASaveIsLeftAsItIs)
{
    const std::string theirs = "<PROPERTIES><VALUE name=\"x\" val=\"theirs\"/></PROPERTIES>";
    ZvSettingsFile file(path, -1);
    // Written after the object was opened, so the object knows nothing of this value and would
    // lose it by saving its own view.
    writeBytes(path, theirs);
    file.properties().setValue("y", "mine");
    fs::permissions(path, fs::perms::none);
    zvtest::runBoundByFilePermissions([&] { EXPECT_FALSE(file.saveIfNeeded()); });
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // Failing to read during a save has the same lasting effect as failing when opening: the
    // object keeps refusing to save even though the permissions were restored just above.
    EXPECT_TRUE(file.isKeptUnread());
    EXPECT_FALSE(file.saveIfNeeded()) << "never saved over this session";
    EXPECT_EQ(readText(path), theirs);
    EXPECT_TRUE(keptAside(path).empty()) << keptAside(path).front();
}
