/*
 * Checks how tk_file_name makes a path full, drops its . and .. parts and splits it at the last
 * dot, how a relative or empty name is resolved, and that a null name raises the toolkit
 * assertion.
 */
#include "tk_fname.h"
#include "tk_utils.h"

#include "tk_testenv.h"

#include <filesystem>

TEST(FileName, SplitsTheFullPathAtTheLastDot)
{
    // Removing ./ and b.d/.. leaves /a/c.x/my.file.pdf, so the dot in c.x belongs to the folder
    // and only the last dot of the file name splits off .pdf.
    tk_file_name fn(std::string("/a/./b.d/../c.x/my.file.pdf"));
    EXPECT_EQ(fn.dir, "/a/c.x/");
    EXPECT_EQ(fn.name, "my.file");
    EXPECT_EQ(fn.ext, ".pdf");
    tk_file_name back("/w\\a\\b.txt"); // a backslash is an ordinary character
    EXPECT_EQ(back.dir, "/");
    EXPECT_EQ(back.name, "w\\a\\b");

    const std::string cwd = std::filesystem::current_path();
    tk_file_name rel("report");
    // When the current folder is the root, no second slash is added.
    EXPECT_EQ(rel.dir, cwd == "/" ? "/" : cwd + "/");
    rel.set_ext("doc");
    EXPECT_EQ(rel.make_path(), rel.dir + "report.doc");

    std::string exe = tk_get_module_file_name(); // an empty text is the program's folder
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_tk");
    EXPECT_EQ(tk_file_name("").get_dir(), exe.substr(0, exe.rfind('/') + 1));
    EXPECT_EQ(thrown([] { tk_file_name n(static_cast<const char*>(nullptr)); }), assertion("tk_fname", 31));
}
