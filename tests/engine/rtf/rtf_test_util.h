/*
 * Helpers for the RTF writer tests that build text structures by hand and capture what the writer
 * emits. Capture gathers output in a memory stream, and writeOut is the callback that page dumps
 * and dumpLine write through. word, fword and linked make TextWords; line and textLine gather them
 * into a TextLine, filling its text, edge and col arrays. PageBuilder chains blocks, flows and
 * lines into its TextPage and dumps it. HalfEm, through halfEmMeasurer, gives every face the same
 * fixed advances.
 */
#pragma once
// Shared by the writer tests: in-memory RTF, hand-built words, lines and pages, a fixed measurer.
#include "PageRegion.h"
#include "RegionCell.h"
#include "TagWord.h"
#include "TextBlock.h"
#include "TextFlow.h"
#include "TextLine.h"
#include "TextPage.h"
#include "TextWord.h"
#include "font_backend.h"
#include "pdf_width_getter.h"
#include "vlx_conv.h"
#include "vlx_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace rtft {

// Matches the writer's output callback: s is the FILE* the dump was given, and len bytes are
// written as they stand.
inline void writeOut(void* s, const char* text, int len)
{
    std::fwrite(text, 1, static_cast<size_t>(len), static_cast<FILE*>(s));
}

class Capture {
public:
    // open_memstream updates buf and size only on fflush or fclose. For that reason str flushes
    // first, and the destructor closes the stream before freeing its buffer.
    Capture() { f = open_memstream(&buf, &size); }
    ~Capture() { std::fclose(f), std::free(buf); }
    FILE* out() const { return f; }
    std::string str() { return std::fflush(f), std::string(buf, size); }

private:
    FILE* f = nullptr;
    char* buf = nullptr;
    size_t size = 0;
};

// Every character half an em wide, a space spaceUnits / 2048 em.
class HalfEm : public font_backend {
public:
    explicit HalfEm(int space) : spaceUnits(space) {}
    // The face name is kept and both flags are ignored, so every face and style measures alike.
    std::unique_ptr<face_metrics> load(const std::string& face, bool, bool) override
    {
        auto m = std::make_unique<face_metrics>();
        m->family = face;
        // 1024 of 2048 units is half an em for every code; only the space is set apart.
        m->advance.fill(1024);
        m->advance[' '] = spaceUnits;
        return m;
    }
    int spaceUnits;
};

// The default of 512 makes a space a quarter em wide.
inline std::unique_ptr<pdf_width_getter> halfEmMeasurer(int spaceUnits = 512)
{
    return std::make_unique<pdf_width_getter>(std::make_unique<HalfEm>(spaceUnits));
}

// A word whose characters stand dx apart from pos along its rotation (down for 1, up for 3).
inline vlx::TextWord* word(const std::u32string& s, double pos, double base, double fs, double dx = 5, int rot = 0)
{
    auto* w = new vlx::TextWord(rot, base, fs);
    for (char32_t c : s) {
        // Unrotated words run along x from pos, with base as y. Rotated ones use base as x and run
        // down by dx, or up for rot 3. For example, "ab" at pos 10 with dx 5 and rot 3 puts its
        // characters at 10 and 5.
        if (rot == 0)
            w->addChar(nullptr, pos, base, dx, 0, static_cast<Unicode>(c));
        else
            w->addChar(nullptr, base, pos, 0, rot == 3 ? -dx : dx, static_cast<Unicode>(c));
        pos += rot == 3 ? -dx : dx;
    }
    return w;
}

inline vlx::TextWord* fword(const std::u32string& s, double x, double base, double fs, double dx = 5, int rot = 0)
{
    vlx::TextWord* w = word(s, x, base, fs, dx, rot);
    w->fontCode = "f10";
    w->fontFace = "Arial";
    return w;
}

inline vlx::TextWord* linked(vlx::TextWord* w, const std::string& uri)
{
    // Gives the link a fixed, non-null address to point at; no LinkAction is built there.
    static char target;
    w->link = reinterpret_cast<const LinkAction*>(&target);
    w->linkURI = uri;
    return w;
}

// A line owning the words; a stored space after each word with spaceAfter (spaced: all but the last).
inline vlx::TextLine* line(const std::vector<vlx::TextWord*>& words, bool spaced = false)
{
    // The line takes rot and base from the first word, so words must not be empty.
    auto* l = new vlx::TextLine(nullptr, words[0]->rot, words[0]->base);
    for (size_t i = 0; i < words.size(); ++i) {
        vlx::TextWord* w = words[i];
        // A spaceAfter that is already set on a word is kept.
        w->spaceAfter = w->spaceAfter || (spaced && i + 1 < words.size());
        l->addWord(w);
        for (int k = 0; k < w->len; ++k) {
            l->text.push_back(w->text[static_cast<size_t>(k)]);
            l->edge.push_back(w->edge[static_cast<size_t>(k)]);
        }
        // Only words with spaceAfter add a space to text, while every word adds its closing edge,
        // so edge can run ahead of text.
        if (w->spaceAfter)
            l->text.push_back(32);
        l->edge.push_back(w->edge[static_cast<size_t>(w->len)]);
    }
    l->len = static_cast<int>(l->text.size());
    // resize makes edge exactly one longer than text, dropping extra closing edges or padding with
    // xMax.
    l->edge.resize(static_cast<size_t>(l->len) + 1, l->xMax);
    l->col.assign(static_cast<size_t>(l->len) + 1, 0);
    return l;
}

inline vlx::TextLine* textLine(const std::string& text, double x, double base, double fs, double charW = 5)
{
    std::vector<vlx::TextWord*> words;
    size_t start = 0;
    // Splits on each space. The loop ends after the piece that reaches the end of text, and empty
    // pieces from doubled or edge spaces are skipped.
    for (size_t end; start <= text.size(); start = end + 1) {
        end = std::min(text.find(' ', start), text.size());
        // Each word keeps its column: in "ab cd" at x 0 with charW 5, "cd" starts at 15, because
        // the space takes one width.
        if (end > start)
            words.push_back(word(std::u32string(text.begin() + static_cast<long>(start), text.begin() + static_cast<long>(end)),
                                 x + static_cast<double>(start) * charW, base, fs, charW));
    }
    return line(words, true);
}

// One block per flow; the page owns what is added.
struct PageBuilder {
    // Page number 0, a Letter page of 612 by 792 points, with a current font size of 10.
    PageBuilder() : page(0)
    {
        page.pageWidth = 612;
        page.pageHeight = 792;
        page.curFontSize = 10;
    }
    vlx::TextBlock* block(int rot = 0)
    {
        auto* b = new vlx::TextBlock(&page, rot);
        // Walks to the end of the flow list, so blocks keep the order they were made in, each in a
        // flow of its own.
        vlx::TextFlow** at = &page.flows;
        while (*at)
            at = &(*at)->next;
        *at = new vlx::TextFlow(&page, b);
        page.blocks.push_back(b);
        // blockCount is kept equal to the size of the blocks vector.
        page.blockCount = static_cast<int>(page.blocks.size());
        return b;
    }
    vlx::TextLine* add(vlx::TextBlock* b, vlx::TextLine* l)
    {
        l->blk = b;
        vlx::TextLine** at = &b->lines;
        while (*at)
            at = &(*at)->next;
        *at = l;
        // nLines is tested before it grows, so the first line sets the block's box and later lines
        // widen it.
        bool first = b->nLines++ == 0;
        b->xMin = first ? l->xMin : std::min(b->xMin, l->xMin);
        b->xMax = first ? l->xMax : std::max(b->xMax, l->xMax);
        b->yMin = first ? l->yMin : std::min(b->yMin, l->yMin);
        b->yMax = first ? l->yMax : std::max(b->yMax, l->yMax);
        return l;
    }
    std::string dump(bool exact)
    {
        Capture c;
        page.dump(c.out(), writeOut, exact, vlx::ColorList());
        return c.str();
    }
    vlx::TextPage page;
};

// bullet, link and braceOpen are passed as pointers to local copies, so any change dumpLine makes
// to them never reaches the caller.
inline std::string lineText(vlx::TextLine* l, const vlx::TagWord& tag = vlx::TagWord(), bool bullet = false,
                            bool braceOpen = false)
{
    Capture c;
    bool link = false;
    vlx::TextPage::dumpLine(c.out(), writeOut, tag, vlx::ColorList(), l, &bullet, &link, &braceOpen);
    return c.str();
}

// The full-state prefix a writer puts before a line.
inline std::string prefixOf(vlx::TextLine* l, vlx::TagWord* tagOut = nullptr)
{
    vlx::TagWord tag;
    // The tag state is taken from the line's words starting at index 0; getTagWord then writes the
    // prefix for the tag's own colour index.
    tag.reset(l->words, 0);
    std::string s;
    tag.getTagWord(nullptr, tag.colorIndex, s);
    if (tagOut)
        *tagOut = tag;
    return s;
}

// rfind starting at 0 can only find a match at the start.
inline bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

using vlxtest::count_of;

inline ::testing::AssertionResult bracesOk(const std::string& text)
{
    std::string why;
    // The text is wrapped in an RTF group before the check; on failure, the reason and the text go
    // into the message.
    if (vlxtest::rtf_braces_ok("{\\rtf1 " + text + "}", &why))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why << "\n" << text;
}

class WriterTest : public ::testing::Test {
protected:
    // Keeps the line alive until the fixture is destroyed and returns it for use.
    vlx::TextLine* own(vlx::TextLine* l) { return owned.emplace_back(l).get(); }
    pdf_width_getter measurer;
    vellix_convertor conv{vellix_convertor::console_form};
    PageBuilder pb;
    std::vector<std::unique_ptr<vlx::TextLine>> owned;
};

} // namespace rtft

using namespace rtft;
