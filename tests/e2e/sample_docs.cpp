/*
 * Builds the sample PDF sources for the end-to-end tests and returns, for each page drawn, the
 * words a reader should find on it. Each make_ function adds Letter pages (612 by 792 points) to
 * the caller's PdfWriter, draws text, rules, links and pictures at fixed coordinates, and gives
 * back a Pages value with one word list per page, in the order the page should be read. The
 * expected words are built from the same strings that were drawn, through words_of, so the text on
 * the page and the expected words stay in step.
 */
#include "e2e.h"

#include <cstdint>

namespace e2e {

// Link targets drawn in the report, exported so checks can look for them in the converted
// document.
const char* const REPORT_URI = "http://example.com/report";
const char* const MOVED_URI = "http://example.com/moved";

namespace {

// Colour components run from 0 to 1, not 0 to 255.
const vlxtest::Rgb BLUE{0, 0, 1}, RED{1, 0, 0};

// Returns w*h pixels of three bytes each, row by row: red rises from 0 to 255 across a row, green
// from 0 to 255 down the rows, and blue stays 128. For w=48, h=32 and i=48 (row 1, column 0) this
// gives 0, 8, 128.
std::vector<std::uint8_t> gradient(int w, int h)
{
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i)
        px.insert(px.end(), {std::uint8_t(i % w * 255 / (w - 1)), std::uint8_t(i / w * 255 / (h - 1)), 128});
    return px;
}

const char* const REPORT_BODY[] = {
    "Revenue grew steadily during the third quarter",
    "while operating costs stayed below the forecast",
    "and cash reserves reached a comfortable level",
};

const char* const NUMBERS[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};

// The words of left's lines, then of right's.
std::vector<std::string> column_words(const std::vector<std::string>& left, const std::vector<std::string>& right)
{
    std::string s;
    // Left lines come before right lines, so the two columns are expected one after the other
    // rather than interleaved row by row.
    for (const auto* side : {&left, &right})
        for (const std::string& line : *side)
            s += line + " ";
    return words_of(s);
}

const char* const TABLE[5][4] = {{"Item", "Colour", "Size", "Price"}, {"Apple", "Red", "Small", "10"},
                                  {"Banana", "Yellow", "Long", "20"}, {"Cherry", "Crimson", "Tiny", "30"},
                                  {"Damson", "Purple", "Round", "40"}};

} // namespace

Pages make_report(vlxtest::PdfWriter& w)
{
    vlxtest::PdfPage& p1 = w.add_page(612, 792);
    p1.text(72, 720, "Quarterly Report", "Helvetica-Bold", 20);
    p1.text(72, 692, "Prepared by the finance team", "Times-Italic", 14);
    // Body baselines step down 14 points: 664, 650, 636.
    double y = 664;
    for (const char* line : REPORT_BODY) {
        p1.text(72, y, line, "Times-Roman", 12);
        y -= 14;
    }
    // "Important" spans about 72..119 at 12 pt; the bar's middle lies 1 pt under the baseline.
    p1.text(72, 606, "Important", "Times-Roman", 12, BLUE);
    p1.fill_rect(70, 604.6, 52, 0.8, BLUE);
    p1.text(124, 606, "notice about dividends", "Times-Roman", 12);
    p1.text(72, 580, "printf hello world", "Courier", 10);
    p1.text(72, 556, "Website", "Helvetica", 12);
    // The link rectangle encloses only "Website", which runs from x 72 to about 117.
    p1.link(70, 551, 117, 568, REPORT_URI);
    p1.text(119, 556, "lists every figure", "Helvetica", 12);
    p1.text(72, 532, "Warning about late payments", "Helvetica", 12, RED);
    p1.text(72, 508, "Footnote without any action", "Helvetica", 12);
    // An empty target draws a link with no action, so the converted document should gain no
    // hyperlink from it.
    p1.link(70, 503, 300, 520, ""); // no action at all
    p1.image(360, 560, 180, 120, 48, 32, gradient(48, 32));

    vlxtest::PdfPage& p2 = w.add_page(612, 792);
    p2.text(72, 720, "Second section heading", "Helvetica-Bold", 16);
    p2.text(72, 690, "The second page continues the report", "Times-Roman", 12);
    p2.text(72, 676, "with details about regional offices", "Times-Roman", 12);
    // Drawn at 172,500 on the page through a translated matrix; the link is in page space.
    p2.raw("q 1 0 0 1 100 -100 cm");
    p2.text(72, 600, "Relocated", "Helvetica", 12);
    p2.raw("Q");
    // The rectangle surrounds the translated position 172,500, not the 72,600 passed to text.
    p2.link(168, 495, 240, 514, MOVED_URI);
    p2.text(72, 470, "End of report", "Times-Roman", 12);
    // The expected words come from report_words, so that function must change whenever the drawn
    // text does.
    return {report_words(1), report_words(2)};
}

std::vector<std::string> report_words(int page)
{
    std::string s;
    // Any page number other than 1 yields the second page's words.
    if (page == 1) {
        s = "Quarterly Report Prepared by the finance team";
        for (const char* line : REPORT_BODY)
            s += std::string(" ") + line;
        // "Important" and "notice about dividends" are drawn as separate pieces but read as one
        // phrase.
        s += " Important notice about dividends printf hello world Website lists every figure"
             " Warning about late payments Footnote without any action";
    } else {
        s = "Second section heading The second page continues the report with details about"
            " regional offices End of report";
    }
    return words_of(s);
}

Pages make_columns(vlxtest::PdfWriter& w)
{
    vlxtest::PdfPage& p = w.add_page(612, 792);
    std::vector<std::string> left, right;
    for (int i = 0; i < 8; ++i) {
        left.push_back(std::string("Alpha line ") + NUMBERS[i] + " about gardens");
        right.push_back(std::string("Beta line ") + NUMBERS[i] + " about rivers");
        // text returns the page, so both cells of a row go into one chained call; rows are 15
        // points apart, from 700 down to 595.
        p.text(72, 700 - 15 * i, left.back(), "Helvetica", 11).text(330, 700 - 15 * i, right.back(), "Helvetica", 11);
    }
    return {column_words(left, right)};
}

Pages make_overlapping_columns(vlxtest::PdfWriter& w)
{
    vlxtest::PdfPage& p = w.add_page(612, 792);
    // The first left line runs 4 points under the start of the first right line, which stands
    // half a line lower: the two columns' cells overlap without either line spanning both.
    std::vector<std::string> left, right;
    for (int i = 0; i < 8; ++i) {
        left.push_back(std::string("Alpha ") + NUMBERS[i] + (i == 0 ? " gardens and lawns" : " gardens"));
        right.push_back(std::string("Beta ") + NUMBERS[i] + " rivers");
        p.text(72, 700 - 14 * i, left.back(), "Helvetica", 10);
        // Only the first right line starts 20 points further left, at 200, so it reaches under the
        // end of the longer first left line.
        p.text(i == 0 ? 200 : 220, 693 - 14 * i, right.back(), "Helvetica", 10);
    }
    return {column_words(left, right)};
}

Pages make_wide_overlapping_columns(vlxtest::PdfWriter& w)
{
    vlxtest::PdfPage& p = w.add_page(612, 792);
    // The right cell's first line starts 60 points inside the left one's, a little lower; each
    // column's text ends in short words far to its right, which a squeezed column cannot hold.
    std::vector<std::string> left{"Alpha one gardens and lawns with hedges and old trees"},
        right{"Beta one rivers run down to the wide grey sea at last"};
    p.text(72, 700, left[0], "Helvetica", 10).text(260, 692, right[0], "Helvetica", 10);
    for (int i = 1; i < 8; ++i) {
        left.push_back(std::string("Alpha ") + NUMBERS[i] + " gardens and lawns");
        right.push_back(std::string("Beta ") + NUMBERS[i] + " rivers run to the sea");
        p.text(72, 700 - 28 * i, left.back(), "Helvetica", 10);
        // "north" sits between the columns and "south" to the right of the right column, each a
        // little lower than its row's lines.
        p.text(215, 686 - 28 * i, "north", "Helvetica", 10);
        p.text(330, 692 - 28 * i, right.back(), "Helvetica", 10);
        p.text(480, 678 - 28 * i, "south", "Helvetica", 10);
        // These words are appended after each row's line, so each column is expected to read line,
        // word, line, word.
        left.push_back("north");
        right.push_back("south");
    }
    return {column_words(left, right)};
}

Pages make_turned_pages(vlxtest::PdfWriter& w)
{
    Pages pages;
    for (int page = 1; page <= 3; ++page) {
        // Only the first page carries a rotation of 90; the second is turned through its text
        // matrix and the third is plain.
        vlxtest::PdfPage& p = w.add_page(612, 792, page == 1 ? 90 : 0);
        std::vector<std::string> lines;
        for (int i = 0; i < 4; ++i) {
            lines.push_back(std::string(page == 3 ? "Upright " : "Turned ") + NUMBERS[page - 1] + " line " + NUMBERS[i]);
            // the second page a landscape table on an upright page: every line a quarter turn anticlockwise
            if (page == 2)
                p.raw("BT " + p.font("Helvetica") + " 12 Tf 0 1 -1 0 " + std::to_string(100 + 16 * i) + " 100 Tm (" +
                      lines.back() + ") Tj ET");
            else
                p.text(72, 700 - 16 * i, lines.back(), "Helvetica", 12);
        }
        // An empty right side makes column_words return just these lines' words.
        pages.push_back(column_words(lines, {}));
    }
    return pages;
}

Pages make_full_columns(vlxtest::PdfWriter& w, bool footer)
{
    Pages pages;
    for (int page = 1; page <= 2; ++page) {
        vlxtest::PdfPage& p = w.add_page(612, 792);
        std::vector<std::string> left, right;
        // lines 13 points apart from 740 down to the lowest baseline not below the foot's margin
        for (int i = 0; 740 - 13 * i >= (footer ? 80 : 30); ++i) {
            // The number page*100+i makes every line of both pages distinct, for example 137 on
            // page 1.
            const std::string rest = " " + std::to_string(page * 100 + i) + " harbours bridges valleys";
            left.push_back("Alpha" + rest);
            right.push_back("Beta" + rest);
            p.text(72, 740 - 13 * i, left.back(), "Times-Roman", 11).text(320, 740 - 13 * i, right.back(), "Times-Roman", 11);
        }
        // A centred footer line near the foot, or a last line of the first column at the foot.
        if (footer)
            p.text(285, 18, right.emplace_back("Page " + std::to_string(page)), "Helvetica", 9);
        else
            p.text(72, 17, left.emplace_back("Closing " + std::to_string(page)), "Helvetica", 9);
        pages.push_back(column_words(left, right));
    }
    return pages;
}

Pages make_table(vlxtest::PdfWriter& w, bool first)
{
    vlxtest::PdfPage& p = w.add_page(612, 792);
    if (!first)
        p.text(60, 750, "Price list", "Helvetica-Bold", 14);
    // Five x positions bound four columns 130 points wide; the same values place both the vertical
    // rules and the cell text.
    const double xs[] = {60, 190, 320, 450, 580};
    const double top = first ? 760 : 720, row_h = 30;
    // Six horizontal rules close five rows of 30 points each.
    for (int r = 0; r <= 5; ++r)
        p.line(xs[0], top - r * row_h, xs[4], top - r * row_h, 0.75);
    for (double x : xs)
        p.line(x, top, x, top - 5 * row_h, 0.75);
    std::vector<std::string> words;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            p.text(xs[c] + 8, top - r * row_h - 20, words.emplace_back(TABLE[r][c]), "Helvetica", 10);
    if (first)
        p.text(60, 560, "Text after the table", "Helvetica", 12);
    // Every table cell holds one word, so the cell strings serve directly as the word list; the
    // first table adds the words of the line drawn below it.
    return {first ? column_words(words, {"Text after the table"}) : words};
}

} // namespace e2e
