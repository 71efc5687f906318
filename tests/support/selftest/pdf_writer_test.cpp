// The writer's files must open cleanly in qpdf and poppler with exactly the
// pages, boxes, links and content that were asked for.
#include "scoped_env.h"
#include "vlx_testsupport.h"

#include <Annot.h>
#include <GlobalParams.h>
#include <Link.h>
#include <PDFDoc.h>
#include <Page.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <sys/wait.h>

using namespace vlxtest;

namespace {

// The fixture creates poppler's process-wide globalParams once for the whole suite, because PDFDoc
// and its pages read it while parsing; it is dropped after the last test.
class SupportPdfWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { globalParams = std::make_unique<GlobalParams>(); }
    static void TearDownTestSuite() { globalParams.reset(); }
};

// Builds a document that uses every drawing call: parentheses and a backslash in text, a dashed
// coloured line, a 2x2 image, a URI holding parentheses, a link with no action, vertical and
// horizontal CID text, and a second page rotated by 90. It returns the same writer, so the result
// can go straight to write_temp_pdf.
PdfWriter& sample(PdfWriter& w)
{
    PdfPage& p = w.add_page(612, 792);
    p.text(72, 700, "Paren (x) and \\ backslash", "Helvetica-Bold", 14, Rgb{1, 0, 0});
    p.text(72, 680, "Times", "Times-Italic", 10);
    p.fill_rect(72, 690, 100, 0.5);
    p.line(72, 600, 300, 600, 1.5, Rgb{0, 0, 1}, {3, 2});
    // The 12 bytes are 2 pixels wide * 2 high * 3 components; any other count is refused, as
    // ImageSizeMismatchIsRefused checks.
    p.image(300, 300, 40, 30, 2, 2, std::vector<std::uint8_t>(12, 128));
    p.link(72, 695, 172, 715, "http://example.com/a(b)");
    // An empty uri gives a link without an action; the first test expects getAction() to be null
    // for this second link on page 1.
    p.link(10, 10, 20, 20, "");
    p.cid_text(400, 700, "\u65e5\u672c", 12);
    p.cid_text(400, 500, "A\u00e9", 12, false);
    w.add_page(200, 300, 90).text(10, 10, "Second", "Courier", 9);
    return w;
}

}  // namespace

// qpdf finds nothing to fault, poppler needs no repair, and the pages, boxes and links are those asked for.
TEST_F(SupportPdfWriter, QpdfAndPopplerReadThePagesBoxesAndLinks)
{
    PdfWriter w;
    TempFile f(write_temp_pdf(sample(w)));
    int status = 0;
    // 2>&1 folds qpdf's error output into out, so the WARNING search sees both streams and each
    // failure message shows all of it.
    std::string out = command_output("qpdf --check '" + f.path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    bool rebuilt = false;
    // The last argument is the callback poppler calls when it has to reconstruct the xref table;
    // it only sets rebuilt, so a file that opens only after repair still fails below.
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(f.path), std::nullopt,
                                        std::nullopt, nullptr, [&] { rebuilt = true; });
    ASSERT_TRUE(doc->isOk());
    EXPECT_FALSE(rebuilt) << "the xref table had to be reconstructed";
    ASSERT_EQ(doc->getNumPages(), 2);
    // Each row holds the width, height and rotation of one page, in the order sample() adds them;
    // poppler numbers pages from 1, hence page - 1.
    const double boxes[2][3] = {{612, 792, 0}, {200, 300, 90}};
    for (int page = 1; page <= 2; ++page) {
        EXPECT_DOUBLE_EQ(doc->getPageMediaWidth(page), boxes[page - 1][0]);
        EXPECT_DOUBLE_EQ(doc->getPageMediaHeight(page), boxes[page - 1][1]);
        EXPECT_EQ(doc->getPageRotate(page), boxes[page - 1][2]);
    }
    std::unique_ptr<Links> links = doc->getPage(1)->getLinks();
    const std::vector<AnnotLink*>& list = links->getLinks();
    // The checks rely on the links coming back in the order of the link() calls: list[0] has the
    // URI and list[1] has the empty one.
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(list[0]->getAction(), nullptr);
    ASSERT_EQ(list[0]->getAction()->getKind(), actionURI);
    EXPECT_EQ(static_cast<LinkURI*>(list[0]->getAction())->getURI(), "http://example.com/a(b)");
    double x1, y1, x2, y2;
    // Only x1 and y2 are compared: 72 and 715 are the left and top edges given to link().
    list[0]->getRect(&x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(x1, 72);
    EXPECT_DOUBLE_EQ(y2, 715);
    EXPECT_EQ(list[1]->getAction(), nullptr);
    EXPECT_TRUE(doc->getPage(2)->getLinks()->getLinks().empty());
}

// Under de_DE, a number formatted through the C library would read 72,5; the expected text demands
// 72.5, as pdf_num promises for any locale.
TEST_F(SupportPdfWriter, ContentStreamIsExact)
{
    // a decimal-comma locale, such as Qt takes from the environment for the wizard's tests
    ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the locale is missing: scripts/deps makes it";
    PdfWriter w;
    PdfPage& p = w.add_page();
    p.text(72.5, 700, "A(b)", "Courier-Bold", 10.25, Rgb{0, 0.5, 1});
    p.fill_rect(1, 2, 3, 4, Rgb{1, 1, 1});
    p.line(0, 0, 10, 0, 2);
    p.raw("BT " + p.font("Times-Roman") + " 9 Tf ET");
    p.cid_text(400, 700, "\u65e5A", 20);
    // Courier-Bold is the first font used, so it becomes /F1, and Times-Roman becomes /F2.
    // fill_rect and line wrap their colour in q/Q, and an empty dash array becomes "[] 0 d".
    // cid_text writes four hex digits per character, so U+65E5 and "A" give <65E50041>.
    EXPECT_EQ(p.content(),
              "BT /F1 10.25 Tf 0 0.5 1 rg 72.5 700 Td (A\\(b\\)) Tj ET\n"
              "q 1 1 1 rg 1 2 3 4 re f Q\n"
              "q 0 0 0 RG 2 w [] 0 d 0 0 m 10 0 l S Q\n"
              "BT /F2 9 Tf ET\n"
              "BT /CV 20 Tf 400 700 Td <65E50041> Tj ET\n");
    // The locale goes back to "C" before str(), so the rest of the test runs with the usual number
    // format.
    setlocale(LC_NUMERIC, "C");
    const std::string pdf = w.str();
    EXPECT_NE(pdf.find("/BaseFont /Courier-Bold /Encoding /WinAnsiEncoding"), std::string::npos);
    EXPECT_NE(pdf.find("/Encoding /Identity-V"), std::string::npos);
    // Each shown code maps to itself, because cid_text uses the code point as the code.
    EXPECT_NE(pdf.find("<65E5> <65E5>\n<0041> <0041>\n"), std::string::npos) << "the ToUnicode map";
    EXPECT_NE(pdf.find("/F2 4 0 R"), std::string::npos);
    // "%%EOF" and a single line feed must be the last six bytes of the file.
    EXPECT_EQ(pdf.rfind("%%EOF\n"), pdf.size() - 6);
    // objects of the caller's own come first, and their resources go to every page
    PdfWriter o;
    // The caller's stream is added before any page exists and becomes object 3, ahead of the
    // page's font. The Sh1 entry must appear in the page's resources next to the fonts.
    o.resource("Shading", "Sh1", o.object(pdf_stream("/ShadingType 4", "ab")));
    o.add_page().text(1, 2, "x");
    const std::string own = o.str();
    // pdf_stream appends /Length 2 for the two data bytes to the caller's dictionary text.
    EXPECT_NE(own.find("3 0 obj\n<< /ShadingType 4 /Length 2 >>\nstream\nab\nendstream\nendobj"), std::string::npos);
    EXPECT_NE(own.find("/Font << /F1 4 0 R >> /Shading << /Sh1 3 0 R >>"), std::string::npos) << own;
}

TEST_F(SupportPdfWriter, ImageSizeMismatchIsRefused)
{
    // 11 bytes cannot fill 2x2 pixels, which need 12; image() must throw instead of writing a
    // short stream.
    PdfWriter w;
    EXPECT_THROW(w.add_page().image(0, 0, 10, 10, 2, 2, std::vector<std::uint8_t>(11)),
                 std::invalid_argument);
}

TEST_F(SupportPdfWriter, QpdfFailureIsReported)
{
    TempFile out(temp_path());
    std::string log;
    // The input does not exist, so qpdf must fail, and qpdf_encrypt must report false with qpdf's
    // complaint in log.
    EXPECT_FALSE(qpdf_encrypt("/nonexistent/in.pdf", out.path, Crypt::aes_128, "a", "b", &log));
    EXPECT_FALSE(log.empty());
}

TEST(SupportTempPath, FilesAndFoldersAreNewWhereTmpdirSaysAndGoWithTheirGuards)
{
    TempDir outer("outer");
    EnvVar tmp("TMPDIR", outer.path.c_str());
    {
        EnvVar unset("TMPDIR", nullptr);
        EXPECT_EQ(temp_root(), "/tmp");
        EnvVar empty("TMPDIR", "");
        EXPECT_EQ(temp_root(), "/tmp");
    }
    EXPECT_EQ(temp_root(), outer.path) << "given back";
    std::string written;
    {
        TempFile file(temp_path(".x")), bytes(write_temp_file("abc", ".x"));
        TempDir folder("inner");
        TmpfsMount fs("fs", 1 << 20);
        EXPECT_NE(file.path, bytes.path);
        EXPECT_EQ(file.path.substr(file.path.size() - 2), ".x");
        // temp_path creates the file with mode 0600 rather than only naming it.
        EXPECT_EQ(mode_of(file.path), 0600u) << "created";
        EXPECT_EQ(slurp(bytes.path), "abc");
        for (const std::string& p : {file.path, bytes.path, folder.path})
            EXPECT_EQ(p.rfind(outer.path + "/", 0), 0u) << p;
        // A tmpfs mount needs root; for any other user, only the why_not text is checked.
        if (geteuid() == 0)
            EXPECT_EQ(fs.path.rfind(outer.path + "/", 0), 0u) << fs.path << fs.why_not;
        else
            EXPECT_EQ(fs.why_not, "mounting a tmpfs needs root");
        written = bytes.path;
    }
    // This is the value expected once bytes's TempFile has removed its file at the end of the
    // scope.
    EXPECT_EQ(mode_of(written), 0xFFFFFFFFu) << "not removed";
}

TEST(SupportCommandOutput, ErrorOutputIsKeptApartWhenAskedForAndInputIsEmpty)
{
    // wc -c must print 0, because command_output gives the shell an empty standard input; exit 3
    // tests the status.
    const std::string cmd = "echo out; echo err >&2; wc -c; exit 3";
    int status = 0;
    std::string err;
    EXPECT_EQ(command_output(cmd, &status, &err), "out\n0\n");
    EXPECT_EQ(status, 3);
    EXPECT_EQ(err, "err\n");
    // Without err, the error output goes to the test's own descriptor 2, which Captured catches
    // here.
    Captured passed(2);
    EXPECT_EQ(command_output(cmd), "out\n0\n");
    EXPECT_EQ(passed.text(), "err\n");
    // Far more error output than a pipe holds, before and after the output: neither stalls.
    const std::string big = "yes 0123456789 | head -c 200000";
    // 200000 bytes of error output before and after the echo exceed what a pipe holds, so stdout
    // and stderr must both be read while the command runs, or the child blocks.
    EXPECT_EQ(command_output("(" + big + ") >&2; echo done; (" + big + ") >&2", nullptr, &err), "done\n");
    EXPECT_EQ(err.size(), 400000u);
    EXPECT_EQ(run_program({"printf", "%s", "it's"}).out, "it's"); // a quote in a word of run_program's
}
