// Converted documents read back by LibreOffice: they open, their text is the source's, and links,
// columns and tables survive.
#include "e2e.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace e2e {
namespace {

// Lines of text holding a single letter or digit.
size_t one_letter_lines(const std::string& text)
{
    std::stringstream lines(text);
    size_t n = 0;
    for (std::string line; std::getline(lines, line);)
        n += std::count_if(line.begin(), line.end(), [](unsigned char c) { return std::isalnum(c); }) == 1;
    return n;
}

class LibreOffice : public E2e {};

// The automatic style of the text span holding the first `word` of the body, "" when none.
std::string span_style(const std::string& xml, const std::string& word)
{
    size_t body = xml.find("<office:body>");
    size_t w = xml.find(word, body == std::string::npos ? 0 : body);
    const std::string open = "<text:span text:style-name=\"";
    size_t p = w == std::string::npos ? w : xml.rfind(open, w);
    if (p == std::string::npos || xml.find('<', p + 1) < w)
        return "";
    p += open.size();
    return xml.substr(p, xml.find('"', p) - p);
}

// An attribute of an automatic style, "" when it has none.
std::string style_attr(const std::string& xml, const std::string& style, const std::string& attr)
{
    size_t p = xml.find("<style:style style:name=\"" + style + "\"");
    size_t e = xml.find("</style:style>", p);
    size_t a = p == std::string::npos ? p : xml.find(" " + attr + "=\"", p);
    if (a == std::string::npos || a > e)
        return "";
    a += attr.size() + 3;
    return xml.substr(a, xml.find('"', a) - a);
}

// Whether some value of the attribute (e.g. svg:x="1.3889in") is within 0.02 inch of want.
bool has_length(const std::string& xml, const std::string& attr, double want_inches)
{
    const std::string key = attr + "=\"";
    for (size_t p = xml.find(key); p != std::string::npos; p = xml.find(key, p + 1)) {
        std::istringstream in(xml.substr(p + key.size(), 20));
        in.imbue(std::locale::classic());
        double v = 0;
        std::string unit;
        in >> v >> unit;
        unit = unit.substr(0, 2);
        v /= unit == "cm" ? 2.54 : unit == "mm" ? 25.4 : unit == "pt" ? 72 : 1;
        if (std::fabs(v - want_inches) < 0.02)
            return true;
    }
    return false;
}

// The text of the ODT content without its markup: pieces of a word may stand in spans of their own.
std::string odt_text(const std::string& xml)
{
    std::string text;
    for (size_t p = 0, tag = 0; p < xml.size(); p = tag + 1) {
        tag = std::min(xml.find('<', p), xml.size());
        text += xml.substr(p, tag - p);
        tag = std::min(xml.find('>', tag), xml.size());
    }
    return text;
}

struct ReadBack {
    std::string rtf, pdf, odt; // the document, LibreOffice's PDF of it (path) and its ODT content
};

struct Case {
    std::string name;                                     // base name of the .pdf and the .doc
    std::vector<std::string> options;                     // VLXRUN options
    std::function<Pages(vlxtest::PdfWriter&)> make;       // the source; returns the words of its pages
    std::function<void(const ReadBack&)> check = nullptr; // what else the case must show, if anything
    bool anyOrder = false;                                // the page's words in any order, each once
};

// A source of one Letter page drawn by draw, whose words are the check's.
std::function<Pages(vlxtest::PdfWriter&)> one_page(std::function<void(vlxtest::PdfPage&)> draw)
{
    return [draw](vlxtest::PdfWriter& w) {
        draw(w.add_page(612, 792));
        return Pages{{}};
    };
}

const char* const kKana = "\u3042\u3044\u3046\u3048\u304a", *const kKanji = "\u65e5\u672c\u8a9e";

void drawVertical(vlxtest::PdfPage& p)
{
    p.text(72, 740, "Name label", "Helvetica", 12);
    p.cid_text(400, 700, kKana, 20);
    p.cid_text(370, 700, kKanji, 20);
    p.cid_text(72, 600, "\u6a2a\u66f8\u304d", 12, false); // horizontal writing stays a line
}

void checkVertical(const ReadBack& r)
{
    EXPECT_EQ(count_of(r.odt, kKana), 1u) << r.odt;
    EXPECT_EQ(count_of(r.odt, kKanji), 1u);
    EXPECT_EQ(count_of(r.odt, "\u6a2a\u66f8\u304d"), 1u);
    EXPECT_EQ(count_of(r.odt, "Name label"), 1u);
    EXPECT_NE(r.odt.find("style:writing-mode=\"tb-rl\""), std::string::npos) << "the columns read top to bottom";
}

const char* const kTight = "\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3092\u8a70\u3081\u3066\u66f8\u304f\u3068\u5217"
                           "\u304c\u77ed\u3044"; // 17 characters

// Column i of the labels' page: a character of its own, then the kana.
std::string column(int i) { return std::string(kTight).substr(3 * static_cast<size_t>(i), 3) + kKana; }

// Three headings across the page and nine labels (48 characters) above nine columns of six
// vertical characters (54).
void drawLabelsOverColumns(vlxtest::PdfPage& p)
{
    p.text(72, 740, "Offsets", "Helvetica-Bold", 14);
    p.text(260, 740, "Percent", "Helvetica-Bold", 14);
    p.text(450, 740, "Automatic", "Helvetica-Bold", 14);
    const char* const labels[] = {"0", "-50", "-100", "0", "50%", "100%", "0", "auto", "-100"};
    for (int i = 0; i < 9; ++i)
        p.text(72 + 55 * i, 700, labels[i], "Helvetica", 10);
    for (int i = 0; i < 9; ++i)
        p.cid_text(80 + 55 * i, 680, column(i), 14);
}

// Nine columns of 17 characters at 30 points, set 3 points tighter than their glyphs.
void drawTightColumns(vlxtest::PdfPage& p)
{
    p.text(72, 760, "Tightly set columns", "Helvetica", 12);
    for (int i = 0; i < 9; ++i) {
        p.raw("q 3 Tc");
        p.cid_text(560 - 50 * i, 740, kTight, 30);
        p.raw("Q");
    }
}

void checkTightColumns(const ReadBack& r)
{
    // Each box holds its 17 characters: an em of 600 twips each, with the spacing written.
    const std::string text = "{\\sv 1}}{\\shptxt ";
    size_t boxes = 0;
    for (size_t p = r.rtf.find(text); p != std::string::npos; p = r.rtf.find(text, p + 1)) {
        size_t head = r.rtf.rfind("{\\shp\\shpleft", p), top = r.rtf.find("\\shptop", head),
               bottom = r.rtf.find("\\shpbottom", head), at = r.rtf.find("\\expndtw", p);
        ASSERT_NE(head, std::string::npos);
        long height = std::atol(r.rtf.c_str() + bottom + 10) - std::atol(r.rtf.c_str() + top + 7);
        long spacing = at < r.rtf.find("}}}", p) ? std::atol(r.rtf.c_str() + at + 8) : 0;
        EXPECT_EQ(spacing, -60) << "the characters stand 27 points apart: " << r.rtf.substr(p, 80);
        EXPECT_GE(height, 17 * (600 + spacing));
        ++boxes;
    }
    EXPECT_EQ(boxes, 9u);
    // The reader sets every column whole, top to bottom: 17 characters at one x.
    std::string dropped;
    const std::string bbox = vlxtest::command_output("pdftotext -bbox '" + r.pdf + "' -", nullptr, &dropped);
    std::map<long, std::string> columns;
    const std::string open = "<word xMin=\"";
    for (size_t p = bbox.find(open); p != std::string::npos; p = bbox.find(open, p + 1)) {
        size_t at = bbox.find('>', p) + 1;
        std::string ch = bbox.substr(at, bbox.find('<', at) - at);
        if (std::string(kTight).find(ch) != std::string::npos && (ch[0] & 0x80))
            columns[std::lround(std::atof(bbox.c_str() + p + open.size()))] += ch;
    }
    ASSERT_EQ(columns.size(), 9u) << "a Japanese font for the reader: scripts/deps installs fonts-ipafont-mincho\n"
                                  << bbox;
    for (const auto& c : columns)
        EXPECT_EQ(c.second, kTight) << "the column at x " << c.first;
}

TEST_F(LibreOffice, ReadsBackTextLinksColumnsTablesScriptsAndPictures)
{
    // looked up on PATH rather than by starting LibreOffice, whose start is slow
    ASSERT_NE(vlxtest::command_output("command -v soffice"), "") << "LibreOffice is not installed: scripts/deps installs it";
    const std::vector<Case> cases = {
        {"report", {}, make_report,
         [](const ReadBack& r) {
             EXPECT_EQ(count_of(pdf_text(r.pdf), "Quarterly"), 1u);
             EXPECT_NE(r.odt.find(std::string("xlink:href=\"") + REPORT_URI + "\""), std::string::npos) << r.odt;
             EXPECT_NE(r.odt.find(std::string("xlink:href=\"") + MOVED_URI + "\""), std::string::npos);
             EXPECT_EQ(count_of(r.odt, "xlink:href=\"http"), 2u) << "the link without action adds none";
         }},
        {"report_exact", {"--mode=1"}, make_report}, // frames and pictures stay on their pages
        {"columns", {"--mode=2"}, make_columns,
         [](const ReadBack& r) {
             EXPECT_NE(r.odt.find("fo:column-count=\"2\""), std::string::npos) << "two text columns read back as such";
             EXPECT_NE(r.odt.find("<text:section "), std::string::npos);
         }},
        {"table", {"--tab", "--no_crlf"}, [](vlxtest::PdfWriter& w) { return make_table(w, false); },
         [](const ReadBack& r) {
             size_t table = r.odt.find("<table:table ");
             ASSERT_NE(table, std::string::npos) << "--tab on a ruled table";
             EXPECT_GE(count_of(r.odt, "<table:table-row"), 5u);
             EXPECT_NE(r.odt.find("Apple", table), std::string::npos) << "cell text inside the table";
         }},
        // Pages that fit stay pages: nothing is added above the text after the page picture, and
        // columns that end a page leave no empty section before the page break.
        {"full_footer", {"--mode=2"}, [](vlxtest::PdfWriter& w) { return make_full_columns(w, true); }},
        {"full_columns", {"--mode=2"}, [](vlxtest::PdfWriter& w) { return make_full_columns(w, false); }},
        // A negative gap between overlapping columns made the section's text vanish.
        {"overlap", {"--mode=2"}, make_overlapping_columns,
         [](const ReadBack& r) {
             EXPECT_NE(r.rtf.find("\\colsr0\\colno2"), std::string::npos) << "the cells overlap: " << r.rtf;
         },
         true},
        // Columns wider together than the text were squeezed until each line held one letter.
        {"wide_overlap", {"--mode=2"}, make_wide_overlapping_columns,
         [](const ReadBack& r) { EXPECT_LE(one_letter_lines(pdf_text(r.pdf)), 2u); }, true},
        // Text boxes with no paragraph of their page's own went onto the next page.
        {"turned", {"--mode=2"}, make_turned_pages},
        // Raw 8-bit bytes make LibreOffice take a long .doc for plain text.
        {"accents", {"--mode=1"},
         one_page([](vlxtest::PdfPage& p) {
             p.text(72, 700, "Caf\xe9 na\xefve \xfc" "ber Stra\xdf" "e", "Helvetica", 12);
             p.text(72, 670, "R\xe9sum\xe9", "Times-Roman", 12);
             p.link(70, 665, 130, 684, "http://example.com/r\xe9sum\xe9");
         }),
         [](const ReadBack& r) {
             EXPECT_NE(pdf_text(r.pdf).find("Caf\u00e9 na\u00efve \u00fcber Stra\u00dfe"), std::string::npos)
                 << pdf_text(r.pdf);
             EXPECT_NE(r.odt.find(">R\u00e9sum\u00e9"), std::string::npos) << "the link's text";
         }},
        // The picture anchored in the first cell is dropped and hides the first row.
        {"table_first", {"--mode=2", "--tab"},
         [](vlxtest::PdfWriter& w) { return make_table(w, true); },
         [](const ReadBack& r) {
             std::string images = vlxtest::command_output("pdfimages -list '" + r.pdf + "' | tail -n +3");
             EXPECT_FALSE(images.empty()) << "the page picture is lost";
             // "Item" stands 42 points below the page top; one more paragraph before the table
             // would push it a line down.
             EXPECT_NEAR(pdf_word_top(r.pdf, "Item"), 42, 6);
         }},
        // A Symbol arrow is a SYMBOL field; switched to the symbol-charset font it is lost, and
        // its condensed spacing must not run on into the rest of the line.
        {"symbol", {"--mode=2"},
         one_page([](vlxtest::PdfPage& p) {
             p.text(72, 700, "Input", "Helvetica", 12);
             p.text(104, 700, "\xae", "Symbol", 12);
             p.text(118, 700, "Output follows here", "Helvetica", 12);
         }),
         [](const ReadBack& r) {
             std::string text = pdf_text(r.pdf);
             size_t in = text.find("Input"), out = text.find("Output");
             ASSERT_TRUE(in != std::string::npos && out != std::string::npos && in < out) << text;
             std::string between = text.substr(in + 5, out - in - 5);
             for (const std::string blank : {" ", "\n", "\xEF\x80\xA0"}) // U+F020: a symbol font's blank
                 for (size_t b; (b = between.find(blank)) != std::string::npos;)
                     between.erase(b, blank.size());
             EXPECT_NE(between, "") << "the arrow is lost: " << text;
             EXPECT_EQ(r.odt.find("field.UNHANDLED"), std::string::npos) << "the field was not understood";
             EXPECT_EQ(style_attr(r.odt, span_style(r.odt, "Output"), "fo:letter-spacing"),
                       style_attr(r.odt, span_style(r.odt, "Input"), "fo:letter-spacing"))
                 << "the words after the symbol keep the line's spacing";
         }},
        // A raised 2 before a taller word was once written lowered, and a smaller word after it
        // lowered: baselines decide.
        {"scripts", {"--mode=2"},
         one_page([](vlxtest::PdfPage& p) {
             const struct {
                 const char *base, *after;
                 double rise, size;
             } lines[] = {{"x", "Word", 3, 16}, {"y", "word", 3, 10}, {"z", "tiny", 3, 5},
                          {"H", "Ocean", -3, 16}, {"C", "gas", -3, 10}};
             double y = 700;
             for (const auto& l : lines) {
                 p.text(72, y, l.base, "Helvetica", 12);
                 p.text(80, y + l.rise, "2", "Helvetica", 7);
                 p.text(86, y, l.after, "Helvetica", l.size);
                 y -= 40;
             }
         }),
         [](const ReadBack& r) {
             for (const char* base : {"x", "y", "z", "H", "C"}) {
                 SCOPED_TRACE(base);
                 std::string after = std::string(">") + base + "</text:span>";
                 ASSERT_NE(r.odt.find(after), std::string::npos);
                 std::string style = span_style(r.odt.substr(r.odt.find(after) + after.size()), "2");
                 std::string pos = style_attr(r.odt, style, "style:text-position");
                 ASSERT_FALSE(pos.empty()) << "written on the baseline";
                 EXPECT_EQ(pos[0] == '-', *base == 'H' || *base == 'C') << pos;
             }
             EXPECT_EQ(style_attr(r.odt, span_style(r.odt, "tiny"), "style:text-position"), "")
                 << "a smaller word on the baseline stays there";
         }},
        // A frame stands where its text does, a link keeps a target that needs escaping, and
        // ligatures are letters.
        {"framed", {"--mode=1"},
         one_page([](vlxtest::PdfPage& p) {
             p.text(100, 732, "Framed", "Helvetica", 10).text(140, 732, "link", "Helvetica", 10);
             p.link(139, 728, 160, 742, "http://example.com/x y?q=\"z\"&r={1}\\");
             p.cid_text(165, 732, "x\uFB03y\uFB02", 10, false);
         }),
         [](const ReadBack& r) {
             EXPECT_TRUE(has_length(r.odt, "svg:x", 100.0 / 72)) << r.odt;
             EXPECT_TRUE(has_length(r.odt, "svg:y", 50.0 / 72));
             EXPECT_NE(r.odt.find("xlink:href=\"http://example.com/x y?q=%22z%22&amp;r={1}\\\""), std::string::npos);
             for (const char* words : {"Framed link", "xffiyfl"})
                 EXPECT_NE(odt_text(r.odt).find(words), std::string::npos) << odt_text(r.odt);
         }},
        // Vertical writing (Identity-V) was lost in flowing layout and split into single characters
        // in exact layout: each column is a text box in both.
        {"vertical", {"--mode=1"}, one_page(drawVertical), checkVertical},
        {"vertical_flow", {"--mode=2"}, one_page(drawVertical), checkVertical},
        // Columns with more characters than the horizontal lines took the lines' tabs away.
        {"vertical_tabs", {"--mode=2"}, one_page(drawLabelsOverColumns),
         [](const ReadBack& r) {
             EXPECT_EQ(count_of(r.rtf, "\\tab "), 10u) << "two between the headings, eight between the labels";
             EXPECT_EQ(count_of(r.odt, "<text:tab/>"), 10u);
             EXPECT_EQ(count_of(r.odt, kKana), 9u);
             EXPECT_LT(r.odt.find(column(8)), r.odt.find(column(0))) << "the columns read right to left";
         }},
        // Tightly set columns were written at their glyphs' full height: the reader wrapped their
        // last characters.
        {"vertical_tight", {"--mode=1"}, one_page(drawTightColumns), checkTightColumns},
        {"vertical_tight_flow", {"--mode=2"}, one_page(drawTightColumns), checkTightColumns},
        // A diagonal watermark in front of the text covered the body's words.
        {"watermark", {"--mode=2"},
         one_page([](vlxtest::PdfPage& p) {
             double c = std::cos(M_PI / 4);
             p.raw("q BT " + p.font("Helvetica") + " 199 Tf 0.6 g " + std::to_string(c) + " " + std::to_string(c) +
                   " " + std::to_string(-c) + " " + std::to_string(c) + " 120 200 Tm (draft) Tj ET Q");
             for (int i = 0; i < 30; ++i)
                 p.text(72, 700 - 16 * i, "Body text line " + std::to_string(i) + " with several words in it");
         }),
         [](const ReadBack& r) {
             size_t boxes = 0;
             for (size_t p = r.rtf.find("{\\shp\\shpleft"); p != std::string::npos;
                  p = r.rtf.find("{\\shp\\shpleft", p + 1), ++boxes) {
                 std::string head = r.rtf.substr(p, r.rtf.find("{\\*\\shpinst", p) - p);
                 EXPECT_NE(head.find("\\shpfblwtxt1"), std::string::npos) << "behind the text: " << head;
                 EXPECT_NE(head.find("\\shpz1"), std::string::npos) << "above the picture (z 0): " << head;
             }
             EXPECT_GT(boxes, 0u) << "the rotated word is written as text boxes";
             EXPECT_EQ(count_of(pdf_text(r.pdf), "Body text line"), 30u);
         }},
    };
    std::vector<std::string> docs;
    std::vector<ReadBack> back;
    std::vector<Pages> pages;
    for (const Case& cs : cases) {
        vlxtest::PdfWriter w;
        pages.push_back(cs.make(w));
        Conversion c = convert(save(w, cs.name + ".pdf"), work / (cs.name + ".doc"), cs.options);
        EXPECT_CONVERTED(c);
        size_t high = std::find_if(c.rtf.begin(), c.rtf.end(), [](char b) { return (b & 0x80) != 0; }) - c.rtf.begin();
        EXPECT_EQ(high, c.rtf.size()) << cs.name << ": a byte above 0x7F after "
                                      << c.rtf.substr(high > 40 ? high - 40 : 0, high > 40 ? 40 : high);
        docs.push_back(work / (cs.name + ".doc"));
        back.push_back({c.rtf, "", ""});
    }
    TempDir out("vlxlo"), profile("vlxloprof");
    ASSERT_EQ(lo_convert(docs, "pdf", out.path, profile.path), "") << "LibreOffice did not open the documents";
    ASSERT_EQ(lo_convert(docs, "odt", out.path, profile.path), "");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& cs = cases[i];
        SCOPED_TRACE(cs.name);
        back[i].pdf = swap_ext(docs[i], out.path, ".pdf");
        back[i].odt = odt_content(swap_ext(docs[i], out.path, ".odt"));
        EXPECT_EQ(pdf_pages(back[i].pdf), int(pages[i].size()));
        for (size_t p = 0; p < pages[i].size(); ++p) {
            std::vector<std::string> got = words_of(pdf_text(back[i].pdf, int(p + 1))), want = pages[i][p];
            std::string why;
            if (cs.anyOrder) {
                std::sort(got.begin(), got.end());
                std::sort(want.begin(), want.end());
                EXPECT_EQ(got, want) << "page " << p + 1;
            } else {
                EXPECT_TRUE(in_order(got, want, &why)) << "page " << p + 1 << ": " << why;
            }
        }
        if (cs.check)
            cs.check(back[i]);
    }
}

} // namespace
} // namespace e2e
