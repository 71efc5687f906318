#include "tk_cdir.h"
#include "tk_conv.h"
#include "tk_log.h"
#include "tk_dest.h"

#include "tk_testenv.h"

#include <filesystem>

// The plain refusals (folder, read-only, missing path) are checked end to end by the console tests.
TEST(CheckDest, NamesOfTheSourceAreRefusedBeforeAnythingIsWritten)
{
    const Thrown same{"Destination name should differ from the source name.", 1};
    TempDir dir;
    std::string src = dir / "in.pdf", dest = dir / "out.doc";
    spit(src, "%PDF");
    ASSERT_EQ(symlink(src.c_str(), (dir / "link.doc").c_str()), 0);
    ASSERT_EQ(link(src.c_str(), (dir / "hard.doc").c_str()), 0);
    // {destination, source}: a file that does not exist yet is compared by its full path
    const std::pair<std::string, std::string> clashes[] = {
        {src, src}, {dir / "link.doc", src}, {dir / "hard.doc", src}, {dir / "x.doc", dir.path + "//x.doc"}};
    for (const auto& [d, s] : clashes)
        EXPECT_EQ(thrown([&] { common_check_dest(d, s); }), same) << d;
    EXPECT_EQ(thrown([&] { common_check_dest(dir / "in.doc", src); }), Thrown{});
    EXPECT_EQ(slurp(src), "%PDF");

    const Thrown msg{"Logfile name should differ from the source, destination and profile names.", 1};
    const std::vector<std::string> names = {src, dest, dir / "run.vlx"};
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    for (const std::string n : {src, dir / "link.doc", dir / "sub/../in.pdf", dir.path + "/./out.doc", dir / "run.vlx"})
        EXPECT_EQ(thrown([&] { common_check_logfile(n, names); }), msg) << n;
    EXPECT_EQ(thrown([&] { common_check_logfile(dir / "log.txt", names); }), Thrown{});
    // the converter checks a log file named early once the source is known, before any held line
    const std::string log = dir / "conv.log";
    tk_logger lg{log.c_str(), false, 3, false};
    tk_converter c;
    c.set_logfile(dir / "link.doc");
    tk_log(3, "held");
    EXPECT_EQ(thrown([&] { c.start_logging({src}); }), msg);
    EXPECT_EQ(slurp(src), "%PDF");
}

TEST(MakeDest, BesideTheOldNameElseBesideTheDocumentsFolder)
{
    EXPECT_EQ(common_make_dest("/out/old.doc", "new", "doc", false), "/out/new.doc");
    EXPECT_EQ(common_make_dest("/out/old.doc", "as is", "doc", true), "as is");
    TempDir dir;
    EnvVar home("HOME", "/home/ann");
    EnvVar conf("XDG_CONFIG_HOME", dir.path.c_str());
    EXPECT_EQ(common_make_dest("", "report", ".doc", false), "/home/ann/report.doc");
    // a relative old name is made full from the current folder, which it keeps
    EXPECT_EQ(common_make_dest("relative/old.doc", "report", ".doc", false),
              std::filesystem::current_path().string() + "/relative/report.doc");
}
