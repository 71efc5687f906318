// The underline and rule processor on plain values: duplicates, matching, painting back, ownership.
#include "pdf_ulin.h"
#include "thrown.h"

#include <gtest/gtest.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>
#include <splash/SplashPattern.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Counts the counted_color objects now alive. The fixture's TearDown destroys the processor and
// then expects zero, so each colour handed to the processor, kept or refused, must be released
// exactly once.
int g_live = 0; // patterns alive, to see every record released exactly once

// A solid colour that counts itself. copy is overridden so that any copy made through the pattern
// interface is counted and must be freed as well.
struct counted_color : SplashSolidColor {
    explicit counted_color(SplashColorConstPtr c) : SplashSolidColor(c) { ++g_live; }
    ~counted_color() override { --g_live; }
    SplashPattern* copy() const override
    {
        SplashColor c;
        // getColor is not const, hence the cast. A solid colour gives the same value at any point,
        // so (0, 0) serves.
        const_cast<counted_color*>(this)->getColor(0, 0, c);
        return new counted_color(c);
    }
};

// Each call makes a new record and a new counted colour, so g_live rises by one. The tests pass it
// straight to set_line, which either keeps it or releases it.
uline_attr* attr(int r, int g, int b, double alpha = 1.0)
{
    SplashColor c = {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b), 0};
    return new uline_attr(new counted_color(c), alpha, true);
}

// A white RGB raster with its rasteriser.
struct Raster {
    // Row padding is 1 and there is no alpha plane. The fill covers getRowSize bytes per row, so
    // the raster starts with 255 in every channel.
    explicit Raster(int size) : bitmap(size, size, 1, splashModeRGB8, false), splash(&bitmap, false)
    {
        std::fill_n(bitmap.getDataPtr(), bitmap.getRowSize() * size, 255);
    }
    // Rows are getRowSize bytes apart, and each RGB8 pixel takes three bytes.
    const unsigned char* px(int x, int y) { return bitmap.getDataPtr() + y * bitmap.getRowSize() + 3 * x; }
    bool white(int x, int y) { return px(x, y)[0] == 255 && px(x, y)[1] == 255 && px(x, y)[2] == 255; }
    SplashBitmap bitmap;
    Splash splash;
};

struct ULine : ::testing::Test {
    // The processor goes first so that its destructor can release the records a test left behind
    // before the count is checked.
    void TearDown() override
    {
        proc.reset();
        EXPECT_EQ(g_live, 0);
    }
    std::unique_ptr<pdf_uline_processor> proc = std::make_unique<pdf_uline_processor>(false);
    pdf_uline_processor& p = *proc;
};

TEST_F(ULine, SetLineNormalisesAndDropsDuplicatesAndWildValues)
{
    // Ends given in reverse order come back as min and max: 300, 100, 52, 50 becomes x 100..300
    // and y 50..52.
    p.set_line(300, 100, 52, 50, attr(0, 0, 0));
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(std::vector<double>({p.lines[0].xMin, p.lines[0].xMax, p.lines[0].yMin, p.lines[0].yMax}),
              std::vector<double>({100, 300, 50, 52}));
    p.set_line(100.4, 300.4, 51.5, 53.5, attr(255, 0, 0)); // the same rule: the first one stays
    // A NaN edge, an infinite edge and a null record are each refused. The count of one below
    // shows that the refused colours were freed too.
    p.set_line(std::nan(""), 10, 1, 1, attr(0, 0, 0));
    p.set_line(0, HUGE_VAL, 1, 1, attr(0, 0, 0));
    p.set_line(0, 10, 1, 1, nullptr);
    EXPECT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.attrs.size(), 1u);
    EXPECT_EQ(g_live, 1);
    // Only black text matches: the first one's colour (at 51 px = 24.48 pt).
    EXPECT_FALSE(p.process_as_underline(50, 140, 24.5, 255, 0, 0));
    p.set_line(100.5, 300.5, 50, 52, attr(0, 0, 0)); // 0.5 px sideways is another rule
    EXPECT_EQ(p.lines.size(), 2u);
    // The new line is black, so black text now matches. 50..140 pt lies inside 100..300 px /
    // 2.08333 = 48..144 pt, and 24.5 is 0.02 pt from the 24.48 pt middle.
    EXPECT_TRUE(p.process_as_underline(50, 140, 24.5, 0, 0, 0));
}

// Exact equality on all four edges, used to compare the processor's list with the reference list.
bool same(const uline_rect& a, const uline_rect& b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
}

TEST_F(ULine, DuplicatesAtTheToleranceEdgesWhereverTheyFall)
{
    // A second line with one edge moved: under 0.5 px across or under 2 px down is the same rule.
    // The edges sit on and around multiples of 8 and 16 px, where the lookup's cells meet.
    for (int edge = 0; edge < 4; ++edge)
        for (double at : {0.0, 8.0, 7.9, 8.1, 15.75, 16.0, 16.5, -8.0, -0.25, 1023.999, 1e12, 3e12, -1e300})
            for (double by : {0.49, 0.4999, 0.5, 0.51, 1.5, 1.99, 2.0, 2.01, -0.49, -0.5, -1.99, -2.0}) {
                // In each layout the moved edge is the one placed at at, so lines[edge][edge] is
                // its first value: xMin, xMax, yMin or yMax in turn.
                const double lines[4][4] = {{at, at + 300, 100, 103}, {at - 300, at, 100, 103}, {100, 400, at, at + 30}, {100, 400, at - 30, at}};
                double e[4] = {lines[edge][0], lines[edge][1], lines[edge][2], lines[edge][3]};
                // Each case starts from an empty list.
                p.flush();
                p.set_line(e[0], e[1], e[2], e[3], attr(0, 0, 0));
                e[edge] += by;
                p.set_line(e[0], e[1], e[2], e[3], attr(0, 0, 0));
                // The expectation uses the move that survived rounding, so at 1e12 or -1e300 a
                // small by may vanish and the two lines then count as the same. Edges 0 and 1 are
                // x with a tolerance of 0.5; edges 2 and 3 are y with a tolerance of 2.
                bool one = std::fabs(lines[edge][edge] - e[edge]) < (edge < 2 ? 0.5 : 2);
                EXPECT_EQ(p.lines.size(), one ? 1u : 2u) << "edge " << edge << " at " << at << " moved by " << by;
            }
}

TEST_F(ULine, DuplicateLookupKeepsWhatEveryLineComparedWouldKeep)
{
    // A fixed seed makes every run the same.
    std::mt19937 rnd(26);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); };
    // Quarter pixels in a small area, values of any size, and near copies of earlier lines.
    auto quarter = [&](int range) { return (pick(2 * range + 1) - range) / 4.0; };
    // A random sign times a power of ten between 1e-3 and 1e300.
    auto any = [&] { return (pick(2) ? 1 : -1) * std::pow(10.0, std::uniform_real_distribution<double>(-3, 300)(rnd)); };
    std::vector<uline_rect> kept, made;
    // The brute-force model drops a line when any kept line is strictly closer than 0.5 on both x
    // edges and 2 on both y edges. Otherwise it appends the line, so its order follows set_line's
    // list.
    auto reference = [&](const uline_rect& r) {
        for (const uline_rect& l : kept)
            if (std::fabs(r.xMax - l.xMax) < 0.5 && std::fabs(r.xMin - l.xMin) < 0.5 && std::fabs(r.yMax - l.yMax) < 2 &&
                std::fabs(r.yMin - l.yMin) < 2)
                return;
        kept.push_back(r);
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4000; ++i) {
            double v[4];
            // Kind 0 is a small area and kind 1 any magnitude. Kinds 2 and 3 copy an earlier line
            // with each edge moved by up to 2.25 in quarter steps.
            int kind = made.empty() ? 0 : pick(4);
            const uline_rect from = made.empty() ? uline_rect{} : made[pick(int(made.size()))];
            const double old[4] = {from.xMin, from.xMax, from.yMin, from.yMax};
            for (int e = 0; e < 4; ++e)
                v[e] = kind == 0 ? quarter(i % 2 ? 40 : 160) : kind == 1 ? any() : old[e] + quarter(9);
            // The same min and max normalisation that set_line applies; the first field is left
            // zero.
            uline_rect r{0, std::min(v[0], v[1]), std::max(v[0], v[1]), std::min(v[2], v[3]), std::max(v[2], v[3])};
            made.push_back(r);
            reference(r);
            p.set_line(v[0], v[1], v[2], v[3], attr(0, 0, 0));
            if (i == 2000) { // a line turned into an underline leaves the lookup to start afresh
                // The line must be wider than 2 px so it cannot be taken for a vertical rule, and
                // of moderate size.
                auto l = std::find_if(kept.begin(), kept.end(), [](const uline_rect& k) { return k.xMax - k.xMin > 2 && std::fabs(k.xMin) < 1e6; });
                ASSERT_NE(l, kept.end());
                // A zero-width word at the line's left end, centred on its middle in points. px /
                // 2.08333 is the conversion the other tests use.
                ASSERT_TRUE(p.process_as_underline(l->xMin / 2.08333, l->xMin / 2.08333, (l->yMin + l->yMax) / 4.16666, 0, 0, 0));
                ASSERT_EQ(p.lines.size(), kept.size() - 1);
                // The first index where the two lists part is the line that was taken. That line
                // may not be l if an earlier kept line matched first.
                std::size_t gone = 0;
                while (gone < p.lines.size() && same(p.lines[gone], kept[gone]))
                    ++gone;
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(gone));
            }
        }
        // After each round the whole list must match the model in content and in order.
        ASSERT_EQ(p.lines.size(), kept.size()) << "round " << round;
        for (std::size_t i = 0; i < kept.size(); ++i)
            ASSERT_TRUE(same(p.lines[i], kept[i])) << "line " << i << " of round " << round;
        // Flushing empties the lists, so the next round starts with no lines.
        p.flush();
        kept.clear();
        made.clear();
    }
}

TEST_F(ULine, GeometricMatchThenKnownUnderlinesWithoutColourAndNeverAVerticalRule)
{
    // 0 .. 208.333 px is 0 .. 100 pt; rows 200..202 have their middle at 96.48 pt.
    p.set_line(0, 208.333, 200, 202, attr(0, 0, 0));
    // This line lies far below, to show that a match removes only the line it used.
    p.set_line(0, 208.333, 400, 402, attr(0, 0, 0));
    // Each call misses on one count: x2 100.51 lies past 100 + 0.5, x1 -0.51 past 0 - 0.5, y 98.5
    // is 2.02 pt from 96.48, and 94.4 is 2.08 pt from it.
    EXPECT_FALSE(p.process_as_underline(10, 100.51, 96, 0, 0, 0));
    EXPECT_FALSE(p.process_as_underline(-0.51, 50, 96, 0, 0, 0));
    EXPECT_FALSE(p.process_as_underline(10, 50, 98.5, 0, 0, 0));
    EXPECT_FALSE(p.process_as_underline(10, 50, 94.4, 0, 0, 0));
    // Both ends sit exactly on the 0.5 pt slack and 1.42 pt off the middle, so this matches. The
    // line moves out of lines into underlines and its colour is released.
    EXPECT_TRUE(p.process_as_underline(-0.5, 100.5, 97.9, 0, 0, 0));
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].yMin, 400); // the other line keeps its place
    EXPECT_EQ(g_live, 1);
    ASSERT_EQ(p.underlines.size(), 1u);
    EXPECT_NEAR(p.underlines[0].xMax, 100, 1e-3);
    // The rest of the word, grey now, lies on the recorded underline.
    EXPECT_TRUE(p.process_as_underline(10, 30, 99.4, 60, 60, 60));
    // The recorded underline sits at the text's own 97.9 pt, so 95.9 is 2.0 away and still
    // matches, while 100.6 passes the 100.5 limit. Matching a recorded underline adds no new
    // record.
    EXPECT_TRUE(p.process_as_underline(10, 100.5, 95.9, 60, 60, 60));
    EXPECT_FALSE(p.process_as_underline(10, 100.6, 97.9, 60, 60, 60));
    EXPECT_EQ(p.underlines.size(), 1u);
    // Vertical rules are never underlines.
    p.flush();
    p.set_line(100, 101, 198, 218, attr(0, 0, 0)); // 1 px wide, 20 px tall around 100 pt
    // The rule's middle is 208 px = 99.84 pt, and 48..48.5 pt is 100..101 px, so only its shape
    // keeps it from matching.
    EXPECT_FALSE(p.process_as_underline(48, 48.5, 99.8, 0, 0, 0));
    p.set_line(110, 111.75, 198, 218, attr(0, 0, 0)); // 1.75 px wide can be one
    // A width of 1.75 is not below the 1.75 limit, so this rule counts. 52.8..53.6 pt lies within
    // 110 / 2.08333 - 0.5 and 111.75 / 2.08333 + 0.5, and only the narrower rule remains.
    EXPECT_TRUE(p.process_as_underline(52.8, 53.6, 99.8, 0, 0, 0));
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].xMin, 100);
}

TEST_F(ULine, TextReachesLinesTwoPointsAwayAndNoFurther)
{
    // Middles at exactly 0 pt, on the edge of a row of the lookup.
    for (double y : {2.0, -2.0, 2.0001, -2.0001, 1e300}) {
        p.flush();
        p.set_line(0, 208.333, 0, 0, attr(0, 0, 0));
        // A zero-height line has its middle at 0 pt. The 2 pt reach is inclusive, so ±2 matches
        // while ±2.0001 and 1e300 do not.
        EXPECT_EQ(p.process_as_underline(10, 20, y, 0, 0, 0), std::fabs(y) <= 2) << y;
    }
    p.flush();
    p.set_line(0, 208.333, 1e300, 1e300, attr(0, 0, 0));
    // NaN and infinite positions never match, while a finite text position at the same huge height
    // does.
    EXPECT_FALSE(p.process_as_underline(10, 20, std::nan(""), 0, 0, 0));
    EXPECT_FALSE(p.process_as_underline(10, 20, HUGE_VAL, 0, 0, 0));
    EXPECT_TRUE(p.process_as_underline(10, 20, 1e300 / 2.08333, 0, 0, 0));
}

TEST_F(ULine, TextTakesTheFirstMatchingLineAsEveryLineComparedWould)
{
    // The lines, their colours and the words of a page, at random; the reference tries every line.
    std::mt19937 rnd(26);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); };
    struct ref_line {
        uline_rect r;
        int grey;
    };
    std::vector<ref_line> kept;
    std::vector<uline_rect> found;
    // The model first tries recorded underlines, with no colour test. It then tries kept lines in
    // order, skipping vertical rules (under 1.75 wide and over 11 tall), lines out of reach, and
    // greys more than 2 apart. The first match is removed and recorded at the text's height.
    auto reference = [&](double x1, double x2, double y, int grey) {
        for (const uline_rect& u : found)
            if (x1 >= u.xMin - 0.5 && x2 <= u.xMax + 0.5 && std::fabs((u.yMin + u.yMax) * 0.5 - y) <= 2)
                return true;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const uline_rect& l = kept[i].r;
            double left = l.xMin / 2.08333, right = l.xMax / 2.08333, mid = (l.yMin + l.yMax) / 4.16666;
            if ((l.xMax - l.xMin < 1.75 && l.yMax - l.yMin > 11) || !(x1 >= left - 0.5 && x2 <= right + 0.5 && std::fabs(mid - y) <= 2) ||
                std::abs(grey - kept[i].grey) > 2)
                continue;
            found.push_back({0, left, right, y, y});
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        return false;
    };
    // 0 and 1 are within 2 of each other and 100 is not, so both colour outcomes occur.
    const int greys[] = {0, 1, 100};
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 1500; ++i) {
            // Values are in quarter steps. pick(2) gives half the lines zero width and,
            // independently, half of them zero height.
            double x0 = pick(400) / 4.0, x1 = x0 + pick(2) * pick(200) / 4.0, y0 = pick(800) / 4.0, y1 = y0 + pick(2) * pick(60) / 4.0;
            int grey = greys[pick(3)];
            std::size_t before = p.lines.size();
            p.set_line(x0, x1, y0, y1, attr(grey, grey, grey));
            // Only lines that set_line kept go into the model, and they are taken from its list so
            // the normalised edges agree.
            if (p.lines.size() > before)
                kept.push_back({p.lines.back(), grey});
        }
        for (int i = 0; i < 1500; ++i) {
            // Words span x 0..49.75 pt, are up to 9.75 pt wide, and have y in eighths of a point
            // up to 49.875.
            double x1 = pick(200) / 4.0, x2 = x1 + pick(40) / 4.0, y = pick(400) / 8.0;
            int grey = greys[pick(3)];
            ASSERT_EQ(p.process_as_underline(x1, x2, y, grey, grey, grey), reference(x1, x2, y, grey)) << i;
            ASSERT_EQ(p.lines.size(), kept.size()) << i;
        }
        for (std::size_t i = 0; i < kept.size(); ++i)
            ASSERT_TRUE(same(p.lines[i], kept[i].r)) << "line " << i << " of round " << round;
        ASSERT_EQ(p.underlines.size(), found.size());
        if (round % 2) { // more lines after the text of the page has taken some
            p.flush();
            kept.clear();
            found.clear();
        }
    }
}

TEST_F(ULine, ColourTest)
{
    // Each case gives the text colour, the rule colour and whether the pair should match. The
    // first two show channels 2 apart matching and 3 apart not.
    const struct {
        int text[3], rule[3];
        bool match;
    } cases[] = {
        {{2, 1, 0}, {0, 2, 2}, true}, {{3, 0, 0}, {0, 0, 0}, false}, {{255, 0, 0}, {0, 0, 255}, true},
    };
    for (const auto& c : cases) {
        p.flush();
        p.set_line(0, 208.333, 200, 202, attr(c.rule[0], c.rule[1], c.rule[2]));
        // The geometry matches in every case: 10..20 pt lies on the 0..100 pt line and 96 pt is
        // 0.48 from its 96.48 middle, so only colour decides.
        EXPECT_EQ(p.process_as_underline(10, 20, 96, c.text[0], c.text[1], c.text[2]), c.match)
            << c.text[0] << "," << c.text[1] << "," << c.text[2] << " on " << c.rule[0] << "," << c.rule[1] << "," << c.rule[2];
    }
}

TEST_F(ULine, EmptyPageMatchesNothingAndMismatchedListsAssertOrAreLeftAlone)
{
    // With no lines nothing matches, and process_is_inCell reports false both for an empty list
    // and, with a line present, even for a huge range.
    EXPECT_FALSE(p.process_as_underline(0, 1000, 100, 0, 0, 0));
    EXPECT_FALSE(p.process_is_inCell(0, 10, 0, 10));
    p.set_line(0, 100, 0, 100, attr(0, 0, 0));
    EXPECT_FALSE(p.process_is_inCell(-1e9, 1e9, -1e9, 1e9));
    Raster r(20);
    // A rect pushed without a record leaves lines and attrs of different lengths.
    // process_as_underline then raises tk_mail_assertion, and undo_lines paints nothing.
    p.lines.push_back({0, 0, 10, 5, 5});
    EXPECT_EQ(vlxtest::thrown<tk_mail_assertion>([&] { p.process_as_underline(0, 1, 2, 0, 0, 0); }),
              vlxtest::assertion(PDF_ULIN_UNIT, 683));
    p.undo_lines(&r.splash);
    EXPECT_TRUE(r.white(5, 5));
}

TEST_F(ULine, UndoPaintsWholeRowsInColourAndItFlushAndDestructionReleaseRecords)
{
    Raster r(40);
    // Fractional edges paint every whole pixel up to the floor of the far edge, so 5..20.9 by
    // 10..12 fills columns 5..20 and rows 10..12, as the probes check.
    p.set_line(5, 20.9, 10, 12, attr(10, 20, 30));
    p.set_line(3, 8, 7, 7, attr(0, 0, 0));
    p.set_line(25, 30, 20, 22.5, attr(0, 0, 200)); // a slanted bar comes back as its box
    // Black at alpha 0.5 over white gives 0x7f in each channel at (35, 30).
    p.set_line(32, 39, 30, 30, attr(0, 0, 0, 0.5));
    p.set_line(-50, 10, -3, 2, attr(0, 0, 0));       // starts above and left of the raster
    p.set_line(35, 1e7, 38, 60, attr(0, 0, 0));      // runs off the right and bottom
    p.set_line(-100, -50, 5, 6, attr(0, 0, 0));      // wholly outside
    p.set_line(10, 12, 1e6, 1e6 + 3, attr(0, 0, 0));
    p.set_line(10, 12, -1e300, -1e299, attr(0, 0, 0));
    // An underline pushed by hand, to show that flush empties underlines and undo_lines does not.
    p.underlines.push_back({0, 1, 2, 3, 3});
    // undo_lines paints every line in its colour, clipped to the raster, then releases all records
    // and empties lines and attrs.
    p.undo_lines(&r.splash);
    EXPECT_EQ(g_live, 0);
    EXPECT_TRUE(p.lines.empty() && p.attrs.empty());
    // Pixels are sampled at and just past each line's ends, written as 0xRRGGBB.
    const struct {
        int x, y, rgb;
    } probes[] = {{5, 9, 0xffffff},  {5, 10, 0x0a141e}, {20, 12, 0x0a141e}, {5, 13, 0xffffff}, {4, 11, 0xffffff},
                  {21, 11, 0xffffff}, {3, 7, 0},        {8, 7, 0},          {5, 6, 0xffffff},  {5, 8, 0xffffff},
                  {27, 20, 0x0000c8}, {27, 22, 0x0000c8}, {27, 23, 0xffffff}, {35, 30, 0x7f7f7f}, {0, 0, 0},
                  {10, 2, 0},         {11, 2, 0xffffff}, {0, 3, 0xffffff},   {39, 39, 0},       {34, 39, 0xffffff}};
    for (const auto& pr : probes) {
        const unsigned char* c = r.px(pr.x, pr.y);
        EXPECT_EQ(c[0] << 16 | c[1] << 8 | c[2], pr.rgb) << pr.x << "," << pr.y;
    }
    p.flush();
    EXPECT_TRUE(p.underlines.empty());
    // Flush and destruction release abandoned records.
    p.set_line(0, 10, 0, 0, attr(0, 0, 0));
    p.set_line(0, 10, 20, 20, attr(0, 0, 0));
    // One of the two lines becomes an underline and its colour is released, leaving one live
    // record for flush to release.
    ASSERT_TRUE(p.process_as_underline(0, 1, 0, 0, 0, 0));
    EXPECT_EQ(g_live, 1);
    p.flush();
    EXPECT_EQ(g_live, 0);
    EXPECT_TRUE(p.lines.empty() && p.attrs.empty() && p.underlines.empty());
    p.set_line(0, 10, 30, 30, attr(0, 0, 0)); // released by the destructor
}

} // namespace
