// Opening documents: what opens, and the exact text and level of each refusal.
#include "pdf_glob.h"
#include "pdf_open.h"
#include "scoped_env.h"
#include "thrown.h"
#include "tk_log.h"
#include "vlx_testsupport.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vlxtest;

namespace {

// "pages N", or the refusal as "<class>: <message> (level L)".
std::string open_result(const std::string& file, const std::string& pw)
{
    // pages stays 0 unless the opening returns; a Thrown whose level is below 0 is read below as
    // "nothing was caught".
    int pages = 0;
    Thrown wrong;
    // The inner call catches only pdf_wrong_pswd_exception into wrong; any other exception escapes
    // it and is caught by the outer call into other.
    const Thrown other = thrown([&] {
        wrong = thrown<pdf_wrong_pswd_exception>([&] { pages = pdf_open_document(file, pw)->getNumPages(); });
    });
    // A wrong-password refusal takes precedence; with none, the general one is used, and if that
    // has no level either, the document opened and pages holds its count.
    const Thrown& t = wrong.level < 0 ? other : wrong;
    // The prefix tells which catch held it, e.g. a refused password gives "wrong: Incorrect
    // password (level 1)", anything else "tk: ...".
    return t.level < 0 ? "pages " + std::to_string(pages)
                       : (wrong.level < 0 ? "tk: " : "wrong: ") + t.message + " (level " + std::to_string(t.level) + ")";
}
// Every unreadable input below must be refused with exactly this text, at level 1, through the
// general catch.
const std::string CANNOT_READ = std::string("tk: ") + PDF_CANNOT_READ_TEXT + " (level 1)";

// The log lines of the n-th opening of file.
std::vector<std::string> opening_lines(const std::string& log, const std::string& file, int n = 0)
{
    // Each opening starts with a constructor line naming the file; the trailing comma keeps a path
    // from matching a longer path that begins with it.
    const std::string head = "PDFDoc::ctor(name=" + file + ",";
    // Skips n earlier matches; if too few exist, at becomes npos, which is never below the size,
    // so the loop below returns nothing.
    size_t at = log.find(head);
    for (; n > 0 && at != std::string::npos; --n)
        at = log.find(head, at + 1);
    std::vector<std::string> lines;
    while (at < log.size()) {
        // Log lines end in CRLF; for a last line without one, end is npos and substr takes the
        // rest.
        const size_t end = log.find("\r\n", at);
        const std::string line = log.substr(at, end - at);
        // The next constructor line, for any file, ends this opening; the first line is exempt
        // because it is this opening's own constructor line.
        if (!lines.empty() && line.rfind("PDFDoc::ctor(", 0) == 0)
            break;
        lines.push_back(line);
        at = end == std::string::npos ? end : end + 2;
    }
    return lines;
}
const std::string INCORRECT = "wrong: Incorrect password (level 1)";

// The base document of every test: two pages, the second smaller and in another font.
std::string two_pages()
{
    PdfWriter w;
    w.add_page().text(72, 700, "First page");
    w.add_page(300, 400).text(20, 20, "Second page", "Times-Roman", 10);
    return w.str();
}

class PdfOpen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pdf_create_global_params(); }
    static void TearDownTestSuite() { pdf_delete_global_params(); }
};

TEST_F(PdfOpen, PlainDocumentsOpenWithAnyPasswordEncryptedOnlyWithTheirsCutTo127Bytes)
{
    EXPECT_EQ(globalParams->getTextEncodingName(), "Latin1");
    std::string v17 = two_pages();
    // Offset 5 is just after "%PDF-", so this rewrites the header's version as 1.7.
    v17.replace(5, 3, "1.7");
    TempFile plain(write_temp_file(two_pages())), newer(write_temp_file(v17));
    EXPECT_EQ(open_result(plain.path, "anything"), "pages 2");
    EXPECT_EQ(open_result(newer.path, ""), "pages 2");
    // For each cipher, one file with user password "secret" and owner "boss", and one with an
    // empty user password that must open without one.
    for (Crypt c : {Crypt::rc4_40, Crypt::aes_128, Crypt::aes_256}) {
        SCOPED_TRACE(static_cast<int>(c));
        TempFile locked(temp_path()), open_user(temp_path());
        ASSERT_TRUE(qpdf_encrypt(plain.path, locked.path, c, "secret", "boss"));
        ASSERT_TRUE(qpdf_encrypt(plain.path, open_user.path, c, "", "boss"));
        EXPECT_EQ(open_result(locked.path, "secret"), "pages 2");
        EXPECT_EQ(open_result(locked.path, "boss"), "pages 2");  // also tried as owner password
        // Passwords compare exactly: the empty one and a change of case are both refused.
        for (const char* pw : {"", "Secret"})
            EXPECT_EQ(open_result(locked.path, pw), INCORRECT) << pw;
        EXPECT_EQ(open_result(open_user.path, ""), "pages 2");
    }
    // Longer ones overran the library's stack for AES-256 documents.
    TempFile locked(temp_path());
    // 127 bytes open; one extra byte still opens because input is cut to 127, while a byte fewer
    // or 1000 other bytes are refused.
    const std::string pw(127, 'p');
    ASSERT_TRUE(qpdf_encrypt(plain.path, locked.path, Crypt::aes_256, pw, pw));
    EXPECT_EQ(open_result(locked.path, pw), "pages 2");
    EXPECT_EQ(open_result(locked.path, pw + "q"), "pages 2");
    EXPECT_EQ(open_result(locked.path, pw.substr(1)), INCORRECT);
    EXPECT_EQ(open_result(locked.path, std::string(1000, 'x')), INCORRECT);
}

TEST_F(PdfOpen, UnreadableInputsCannotBeRead)
{
    std::string no_catalog = two_pages();
    // The 11 characters of "/Root 1 0 R" now point at an object that does not exist, so there is
    // no catalog.
    no_catalog.replace(no_catalog.find("/Root 1 0 R"), 11, "/Root 9 0 R");
    std::string other_filter = two_pages();
    // The 14 characters replaced end the trailer, found from the end, which gains an /Encrypt
    // dictionary with a non-standard filter.
    other_filter.replace(other_filter.rfind("/Root 1 0 R >>"), 14,
                         "/Root 1 0 R /Encrypt << /Filter /NotStandard /V 1 >> >>");
    TempDir dir;
    // The first two paths are a missing file and a folder; only the files written after them, from
    // index 2, are removed.
    std::vector<std::string> paths = {dir / "missing.pdf", dir.path};
    for (const std::string& bytes : {std::string("plain text, not a PDF\n"), std::string(),
                                     no_catalog,
                                     other_filter})
        paths.push_back(write_temp_file(bytes));
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(open_result(paths[i], "x"), CANNOT_READ) << paths[i];
        if (i >= 2)
            std::remove(paths[i].c_str());
    }
}

TEST_F(PdfOpen, AMissingNameIsTriedInLowerThenUpperCaseInItsOwnFolder)
{
    PdfWriter one;
    one.add_page().text(72, 700, "Only page");
    TempDir dir;
    // Name pairs differing in case: "c.Pdf" matches neither, and the one-page lower-case c.pdf is
    // chosen before C.PDF.
    spit(dir / "A.PDF", two_pages());
    spit(dir / "b.pdf", two_pages());
    spit(dir / "c.pdf", one.str());
    spit(dir / "C.PDF", two_pages());
    ASSERT_EQ(mkdir((dir / "Sub").c_str(), 0700), 0);
    spit(dir / "Sub/d.pdf", two_pages());
    spit(dir / "E.PDF", two_pages());
    // A link to itself: the name exists but cannot be opened, and E.PDF is not tried in its place.
    ASSERT_EQ(symlink("e.pdf", (dir / "e.pdf").c_str()), 0); // exists, but never opens
    const struct {
        const char* name;
        std::string result;
    } rows[] = {
        {"a.pdf", "pages 2"},     {"B.PDF", "pages 2"},   {"c.Pdf", "pages 1"},
        {"Sub/D.PDF", "pages 2"}, {"SUB/d.pdf", CANNOT_READ}, {"e.pdf", CANNOT_READ},
    };
    // Only the file name is case-folded: "SUB/d.pdf" is refused because the folder Sub is not
    // retried under other cases.
    for (const auto& r : rows)
        EXPECT_EQ(open_result(dir / r.name, "x"), r.result) << r.name;
}

TEST_F(PdfOpen, LogNamesTheFileHidesThePasswordAndNotTheLibraryDiagnostics)
{
    std::string damaged = two_pages();  // a wrong catalog offset: the library would complain and rebuild
    // Overwrites the 10-digit offset before the first " 00000 n" entry after the xref header with
    // 1, yet the document still opens.
    damaged.replace(damaged.find(" 00000 n", damaged.find("xref\n0 ")) - 10, 10, "0000000001");
    TempFile log(temp_path(".log")), plain(write_temp_file(two_pages())), locked(temp_path()),
        broken(write_temp_file(damaged));
    ASSERT_TRUE(qpdf_encrypt(plain.path, locked.path, Crypt::aes_128, "Pa55word", "Pa55word"));
    TempDir dir;
    spit(dir / "UPPER.PDF", two_pages());
    spit(dir / "junk.pdf", "not a PDF");
    // Anything the library prints on standard error during the openings would show up here.
    Captured err(2);
    {
        // Openings are logged only while this logger exists; the log file is read after the block
        // ends.
        tk_logger logger(log.path.c_str(), true, 1, false);
        EXPECT_EQ(open_result(plain.path, "Pa55word"), "pages 2");
        EXPECT_EQ(open_result(locked.path, "Pa55wordX"), INCORRECT);
        EXPECT_EQ(open_result(locked.path, "Pa55word"), "pages 2");
        EXPECT_EQ(open_result(broken.path, ""), "pages 2");
        EXPECT_EQ(open_result(dir / "upper.pdf", ""), "pages 2");
        EXPECT_EQ(open_result(dir / "junk.pdf", ""), CANNOT_READ);
        EXPECT_EQ(open_result(dir / "none.pdf", ""), CANNOT_READ);
    }
    EXPECT_EQ(err.text(), "");
    const std::string text = slurp(log.path);
    // No password, right or wrong, may reach the log; the constructor line shows *** in its place.
    EXPECT_EQ(text.find("Pa55word"), std::string::npos) << text;
    using lines = std::vector<std::string>;
    const lines opened = {"PDFDoc::setup", "PDFDoc::checkEncryption", "PDFDoc::checkEncryption - END ***",
                          "PDFDoc::setup - step #1", "PDFDoc::setup - step #2"};
    auto ctor = [](const std::string& name) { return "PDFDoc::ctor(name=" + name + ",pswd=***)"; };
    // A head followed by the five lines every successful opening logs.
    auto then_opened = [&](lines head) { return head.insert(head.end(), opened.begin(), opened.end()), head; };
    EXPECT_EQ(opening_lines(text, plain.path), then_opened({ctor(plain.path)}));
    // and no word of the library's own on the damage
    EXPECT_EQ(opening_lines(text, broken.path), then_opened({ctor(broken.path)}));
    // The first opening of locked uses the wrong password: authorization returns 0 and the log
    // stops there.
    EXPECT_EQ(opening_lines(text, locked.path),
              (lines{ctor(locked.path), "PDFDoc::setup", "PDFDoc::checkEncryption", "SecurityHandler::checkEncryption",
                     "'authorize' returns 0", "authData is NULL, i=0"}));
    // n = 1 selects the second opening of the same file, with the right password.
    EXPECT_EQ(opening_lines(text, locked.path, 1),
              (lines{ctor(locked.path), "PDFDoc::setup", "PDFDoc::checkEncryption", "SecurityHandler::checkEncryption",
                     "'authorize' returns 1", "checkEncryption - END ***", "PDFDoc::checkEncryption - END ***",
                     "PDFDoc::setup - step #1", "PDFDoc::setup - step #2"}));
    // An opening found through a case change logs the name it actually opened.
    EXPECT_EQ(opening_lines(text, dir / "upper.pdf"),
              then_opened({ctor(dir / "upper.pdf"),
                           "pdf_openable_name(" + dir / "upper.pdf" + ") - opens as " + dir / "UPPER.PDF"}));
    EXPECT_EQ(opening_lines(text, dir / "junk.pdf"),
              (lines{ctor(dir / "junk.pdf"), "PDFDoc::setup"}));
    // A missing file logs only its constructor line, while junk gets as far as setup.
    EXPECT_EQ(opening_lines(text, dir / "none.pdf"), (lines{ctor(dir / "none.pdf")}));
}

}  // namespace
