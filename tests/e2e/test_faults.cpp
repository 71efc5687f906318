// A damaged source, or one that changes during the run: the run fails and the existing document
// survives, or it gives a whole document; nothing half-written or temporary is left.
#include "e2e.h"

#include <sys/wait.h>

namespace e2e {
namespace {

class Faults : public E2e {};

TEST_F(Faults, TruncatedOrCorruptSourceNeverLeavesAPartialDocument)
{
    vlxtest::PdfWriter w;
    make_report(w);
    const std::string whole = w.str(), old = "an older document that must survive\n";
    std::vector<std::pair<std::string, std::string>> cases{{"cut at 60%", whole.substr(0, whole.size() * 6 / 10)}};
    std::string wrong_type = whole;
    wrong_type.replace(wrong_type.rfind("/Type /Page "), 12, "/Type /Xage "); // same length
    cases.push_back({"second page object of an unknown type", wrong_type});
    // page contents come last in the file: this garbles the second page's operators
    std::string bad_stream = whole;
    size_t st = bad_stream.rfind(">>\nstream\n"), en = bad_stream.find("\nendstream", st);
    ASSERT_NE(en, std::string::npos);
    for (size_t i = st + 10; i < en; ++i)
        bad_stream[i] = static_cast<char>(0x80 | (i & 0x7f));
    cases.push_back({"second page's content garbled", bad_stream});
    cases.push_back({"no cross-reference table", whole.substr(0, whole.find("xref")) + "trailer\n<< /Root 1 0 R >>\n%%EOF\n"});
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.first);
        spit(work / "report.pdf", cs.second);
        spit(work / "report.doc", old);
        const vlxtest::proc_result r = run({"--src=report.pdf", "--dest=report.doc"});
        EXPECT_TRUE(r.status == 0 || (r.status == 255 && r.out.rfind("Error:", 0) == 0)) << r.describe();
        const std::string now = slurp(work / "report.doc");
        EXPECT_EQ(r.status == 0 ? parse_rtf(now).error : now, r.status == 0 ? "" : old)
            << "a failed run changed the existing destination, or a finished one left it incomplete";
        EXPECT_EQ(vlxtest::names_starting(work.path, ""), (std::vector<std::string>{"report.doc", "report.pdf"}));
    }

    // Emptied during the run, while a page's picture is written: a failure, not a document short of
    // the pages after it.
    const std::string src = work / "report.pdf";
    vlxtest::write_long_pdf(src);
    spit(work / "report.doc", old);
    TempDir out{"vlxe2eout"};
    const int pid = vlxtest::start_program(vlxtest::vlxrun_path(), {"--src=" + src, "--dest=" + work / "report.doc"},
                                           out.path, tmp.path);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = false;
    vlxtest::wait_until([&] { return (ended = waitpid(pid, &status, WNOHANG) == pid) ||
                                     !vlxtest::names_starting(tmp.path, "TMP").empty(); }, 60);
    ASSERT_FALSE(ended) << slurp(out / "stdout");
    spit(src, "");
    ASSERT_TRUE(vlxtest::wait_for_end(pid, 300, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    EXPECT_EQ(slurp(out / "stdout"), "Error:\nSource file was changed during the conversion. Please convert it again.\n");
    const std::string after = slurp(work / "report.doc");
    EXPECT_TRUE(after == old) << after.size() << " bytes put in place";
    EXPECT_EQ(vlxtest::names_starting(work.path, ""), (std::vector<std::string>{"report.doc", "report.pdf"}));
    EXPECT_EQ(vlxtest::names_starting(tmp.path, ""), std::vector<std::string>{});
}

} // namespace
} // namespace e2e
