/*
 * Tests the toolkit logger: tk_log and tk_logw write through a single tk_logger, which empties its
 * file when first used while enabled, drops lines below its level, ends each line with CRLF and
 * leaves errno as it was. The Converter fixture adds a logger, a converter and a profile, so that
 * a log file named by set_logfile or a profile is checked against the other names before it is
 * taken, and its lines are held until start_logging.
 */
#include "tk_conv.h"
#include "tk_log.h"
#include "tk_prof.h"

#include "tk_testenv.h"

#include <cerrno>

namespace {
struct Log : ::testing::Test {
    TempDir dir;
    std::string path = dir / "x.log";
};
struct Converter : ::testing::Test {
    TempDir dir;
    std::string log = dir / "conv.log";
    // Built disabled with level 3 and no timestamps, so only lines of level 3 and up are held.
    tk_logger lg{log.c_str(), false, 3, false};
    tk_converter c;
    tk_profile p;
};
} // namespace

TEST_F(Log, FirstCallEmptiesTheFileThenThresholdFiltersAndErrnoSurvives)
{
    tk_log(3, "no logger");
    EXPECT_EQ(vlxtest::mode_of(path), 0xFFFFFFFFu);
    spit(path, "old contents");
    // Constructed disabled, the logger leaves the old contents untouched.
    tk_logger lg(path.c_str(), false, 3, false);
    tk_log(3, "disabled");
    EXPECT_EQ(slurp(path), "old contents");
    lg.enabled = true;
    tk_log(1, "trace");
    // Level 1 is below the threshold 3, so "trace" is not written, yet the file is already
    // emptied: the first call once enabled empties it, whatever the level.
    EXPECT_EQ(slurp(path), "");
    errno = EACCES;
    // Only the format is expanded, so the % inside the argument is copied as it stands.
    tk_log(3, "failed: %s", "x%y");
    EXPECT_EQ(errno, EACCES);
    tk_log(3, "again");
    EXPECT_EQ(slurp(path), "failed: x%y\r\nagain\r\n");
    // A second logger is refused by the singleton assertion.
    EXPECT_EQ(thrown([] { tk_logger second(nullptr, false, 3, false); }), assertion("tk_singl", 35));
}

TEST_F(Log, EnabledAtConstructionEmptiesOnceAndTimestampsPrefixLines)
{
    spit(path, "old");
    tk_logger lg(path.c_str(), true, 1, true);
    EXPECT_EQ(slurp(path), "");
    tk_log(1, "one");
    std::string s = slurp(path);
    // Eight characters of time with colons at indexes 2 and 5, a space, "one" and CRLF: 9 + 3 + 2
    // = 14 bytes.
    ASSERT_EQ(s.size(), 9u + 3 + 2);
    EXPECT_EQ(s[2], ':');
    EXPECT_EQ(s[5], ':');
    EXPECT_EQ(s.substr(8), " one\r\n");
    EXPECT_EQ(thrown([&] { lg.set_file(nullptr); }), assertion("tk_log", 82));
}

TEST_F(Log, WideLinesAreWholeUtf8WithoutTerminator)
{
    tk_logger lg(path.c_str(), true, 1, false);
    std::wstring longtext(5000, L'\u00e9'); // more than any fixed buffer would hold
    tk_logw(2, L"%ls", longtext.c_str());
    std::string s = slurp(path);
    // Each é takes two UTF-8 bytes, 5000 × 2 = 10000, plus CRLF, and no NUL is copied into the
    // file.
    EXPECT_EQ(s.size(), 10000u + 2);
    EXPECT_EQ(s.substr(0, 2), "\xc3\xa9");
    EXPECT_EQ(s.find('\0'), std::string::npos);
}

TEST_F(Converter, ProfileLogfileIsCheckedThenEnablesLogging)
{
    spit(dir / "ro.log", "x");
    chmod((dir / "ro.log").c_str(), 0444);
    EXPECT_EQ(thrown([&] { c.set_logfile(dir / "ro.log"); }),
              (Thrown{"Logfile name specifies an existing read-only file.", 1}));
    EXPECT_EQ(thrown([&] { c.set_logfile(dir / "none/x.log"); }),
              (Thrown{"Logfile path does not exist.\nPlease verify the correct path was given.", 1}));
    c.src = dir / "in.pdf";
    spit(c.src, "%PDF");
    const Thrown clash{"Logfile name should differ from the source, destination and profile names.", 1};
    EXPECT_EQ(thrown([&] { c.set_logfile(c.src); }), clash);
    // A refused name leaves logfile empty.
    EXPECT_EQ(c.logfile, "");
    // a profile whose log file is refused gives none of its names
    tk_profile refused;
    refused.set_value("Generic settings", "src", dir / "other.pdf");
    refused.set_value("Generic settings", "dest", dir / "other.doc");
    refused.set_value("Generic settings", "logfile", dir / "other.doc");
    // A refused log file means none of the profile's names are applied: src stays in.pdf and dest
    // stays empty.
    EXPECT_EQ(thrown([&] { c.load_profile(refused); }), clash);
    EXPECT_EQ(c.src, dir / "in.pdf");
    EXPECT_EQ(c.dest, "");

    // The lines wait, the file untouched, until every name is known.
    std::string named = dir / "named.log";
    spit(named, "old");
    p.set_value("Generic settings", "logfile", named);
    EXPECT_TRUE(c.load_profile(p));
    EXPECT_EQ(c.logfile, named);
    tk_log(1, "dropped");
    tk_log(3, "kept %d", 3);
    // "dropped" is below level 3; "kept 3" is held while the file still reads "old".
    EXPECT_EQ(slurp(named), "old");
    // start_logging takes the remaining names, here the destination, then empties the file and
    // writes the held lines ahead of later ones.
    c.start_logging({dir / "out.doc"});
    tk_log(3, "then %d", 4);
    EXPECT_EQ(slurp(named), "kept 3\r\nthen 4\r\n");
}
