/*
 * Groups the page's words into blocks and the blocks into flows, and decides the page's primary
 * rotation and reading direction. In table mode, every word is first tagged with its cell flag and
 * its aligned-column group. For each rotation's pool, start words are taken and grown into blocks
 * by assembleBlock, which keeps pulling nearby lines and side words out of the pool until none
 * join. The blocks then get column numbers and free space along the primary axis, and are chained
 * into flows: each flow starts at the upper-left remaining block and stacks the blocks found below
 * it. Last, vertical-writing blocks are reordered among their own positions.
 */
#include "TextPage.h"

#include "TextBlock.h"
#include "TextFlow.h"
#include "TextLine.h"
#include "TextPool.h"
#include "TextUnicodeType.h"
#include "TextWord.h"
#include "text_geom.h"
#include "vlx_sort.h"

#include <pdf_ulin.h>
#include <tk_log.h>

#include <GlobalParams.h>
#include <UnicodeMap.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vlx {

namespace {

// Overlap along the line direction (x for rotations 0 and 2, y for 1 and 3), with the block
// widened by `widen` on each side. The comparisons are strict, so edges that only touch do not
// count.
bool overlapsAlong(const TextWord* w, const TextBlock* blk, int rot, double widen)
{
    if (rot == 0 || rot == 2)
        return w->xMin < blk->xMax + widen && w->xMax > blk->xMin - widen;
    return w->yMin < blk->yMax + widen && w->yMax > blk->yMin - widen;
}

// The word ends at or before the block's start, by less than colSpace. With block xMin 100 and
// colSpace 10, xMax 95 qualifies, while 85 and 101 do not.
bool closeOnLeft(const TextWord* w, const TextBlock* blk, int rot, double colSpace)
{
    if (rot == 0 || rot == 2)
        return w->xMax <= blk->xMin && w->xMax > blk->xMin - colSpace;
    return w->yMax <= blk->yMin && w->yMax > blk->yMin - colSpace;
}

// Mirror of closeOnLeft: the word starts at or after the block's end, by less than colSpace.
bool closeOnRight(const TextWord* w, const TextBlock* blk, int rot, double colSpace)
{
    if (rot == 0 || rot == 2)
        return w->xMin >= blk->xMax && w->xMin < blk->xMax + colSpace;
    return w->yMin >= blk->yMax && w->yMin < blk->yMax + colSpace;
}

// Secondary delta of block a to block n, by a's rotation.
double secondaryDelta(const TextBlock* a, const TextBlock* n)
{
    // Positive when n lies wholly past a's far edge across the lines (below a for rotation 0);
    // zero or negative when they meet or overlap.
    switch (a->rot) {
    case 0:
        return n->yMin - a->yMax;
    case 1:
        return a->xMin - n->xMax;
    case 2:
        return a->yMin - n->yMax;
    default:
        return n->xMin - a->xMax;
    }
}

// n comes before b along n's primary axis by more than the tolerance.
bool primaryBefore(const TextBlock* n, const TextBlock* b)
{
    switch (n->rot) {
    case 0:
        return n->xMin < b->xMin - kLayoutTolerance;
    case 1:
        return n->yMin < b->yMin - kLayoutTolerance;
    case 2:
        return n->xMax > b->xMax + kLayoutTolerance;
    default:
        return n->yMax > b->yMax + kLayoutTolerance;
    }
}

// Aligned-column groups: runs of words that start (and maybe end) at the same x on
// consecutive lines. Every word is also asked whether it stands in a table cell.
void markColumnGroups(TextPool* pool, pdf_uline_processor* proc)
{
    // Collects every word of every base bucket and tags each one with the processor's in-cell
    // test, as 1 or 0.
    std::vector<TextWord*> words;
    for (int idx = pool->minBaseIdx; idx <= pool->maxBaseIdx; ++idx)
        for (TextWord* w = pool->getPool(idx); w; w = w->next) {
            w->cellIndex = proc->process_is_inCell(w->xMin, w->xMax, w->yMin, w->yMax) ? 1 : 0;
            words.push_back(w);
        }
    if (words.size() <= 3)
        return;
    // The scan below groups only words that are adjacent in this order and whose xMin agree within
    // 0.1.
    vlx_sort(words, TextWord::cmpXYTables);

    const size_t n = words.size();
    int group = 1;
    size_t t = 0;
    while (t < n) {
        const TextWord* s = words[t];
        const double sxMin = s->xMin;
        const double sxMax = s->xMax;
        const double fs = s->getFontSize();
        // o is the run length counted from t; flag records whether the latest word's right edge
        // also matches s.
        size_t o = 1;
        bool flag = false;
        double prev = s->base;
        while (t + o < n && std::fabs(words[t + o]->xMin - sxMin) < 0.1) {
            const TextWord* w = words[t + o];
            flag = std::fabs(w->xMax - sxMax) < 0.1;
            // A baseline jump of more than four font sizes, before the run reaches four words and
            // unless the word is right-aligned too, restarts the run at that word. The values s,
            // sxMin and fs stay those of the first start. With fs 10 and bases 100, 112 and 200,
            // the jump of 88 moves t to the third word.
            if (std::fabs(w->base - prev) > 4 * fs && !flag && o < 4) {
                t += o;
                o = 1;
            } else {
                ++o;
            }
            prev = w->base;
        }
        // A run becomes a group when it holds more than three words, or when its last word matched
        // both edges. Group numbers count up from 1.
        if (o > 3 || flag) {
            for (size_t k = t; k < t + o; ++k)
                words[k]->columnGroup = group;
            ++group;
        }
        // Skips the whole run, grouped or not, so the next scan starts after it.
        t += o;
    }
}

// Moves every word of buckets [fromIdx, toIdx] that `take` accepts from the pool into the
// block; returns the last word moved.
template <class Take>
TextWord* moveWords(TextPool* pool, TextBlock* blk, int fromIdx, int toIdx, bool downwards, Take take)
{
    // Buckets are walked from fromIdx to toIdx, down or up. prev tracks the last word kept, so
    // that unlinkWord can splice around a taken word; next is read before the word moves.
    TextWord* lastMoved = nullptr;
    for (int idx = fromIdx; downwards ? idx >= toIdx : idx <= toIdx; downwards ? --idx : ++idx) {
        TextWord* prev = nullptr;
        TextWord* w = pool->getPool(idx);
        while (w) {
            TextWord* following = w->next;
            if (take(w)) {
                pool->unlinkWord(idx, prev, w);
                blk->addWord(w);
                lastMoved = w;
            } else {
                prev = w;
            }
            w = following;
        }
    }
    // Callers use this word's base as the block's new top or bottom.
    return lastMoved;
}

// Words of the same lines standing just beside the block: up to three buckets of them join.
template <class Near>
bool addSideWords(TextPool* pool, TextBlock* blk, int fromIdx, int toIdx, double lo, double hi, double fs,
                  double* minBase, double* maxBase, Near near)
{
    // Only the first matching word of each bucket is remembered, together with its bucket and
    // predecessor for unlinking.
    TextWord* firsts[3] = {nullptr, nullptr, nullptr};
    int firstIdx[3] = {0, 0, 0};
    TextWord* firstPrev[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    for (int idx = fromIdx; idx <= toIdx; ++idx) {
        TextWord* prev = nullptr;
        for (TextWord* w = pool->getPool(idx); w; prev = w, w = w->next) {
            if (w->base >= lo && w->base <= hi && near(w) && std::fabs(w->fontSize - fs) < 0.2 * fs) {
                if (count < 3) {
                    firsts[count] = w;
                    firstIdx[count] = idx;
                    firstPrev[count] = prev;
                }
                ++count;
                break;
            }
        }
    }
    // If no bucket matched, or more than three did, nothing joins and all the matching words stay
    // in the pool.
    if (count < 1 || count > 3)
        return false;
    for (int k = 0; k < count; ++k) {
        TextWord* w = firsts[k];
        pool->unlinkWord(firstIdx[k], firstPrev[k], w);
        blk->addWord(w);
        // minBase and maxBase widen to cover the joined words, so the next round searches around
        // them.
        if (w->base < *minBase)
            *minBase = w->base;
        else if (w->base > *maxBase)
            *maxBase = w->base;
    }
    return true;
}

// Gathers one block around a start word taken from the pool.
TextBlock* assembleBlock(TextPage* page, TextPool* pool, int rot, TextWord* word0)
{
    // Every threshold is fixed by the start word's size. For fs 10: column gaps 3 and 10, line
    // search 15, same-line band 7.
    TextBlock* blk = new TextBlock(page, rot);
    blk->addWord(word0);
    const double fs = word0->fontSize;
    double minBase = word0->base;
    double maxBase = word0->base;
    const double colSpace1 = 0.3 * fs;
    const double colSpace2 = 1.0 * fs;
    const double lineSpace = 1.5 * fs;
    const double intraLineSpace = 0.7 * fs;

    bool found;
    // Rounds repeat while any step takes a word; each step uses the bounds as already grown by the
    // steps before it.
    do {
        found = false;

        // The line above the block's top.
        {
            const double lo = minBase - lineSpace;
            const double top = minBase;
            TextWord* w = moveWords(pool, blk, pool->getBaseIdx(top), pool->getBaseIdx(lo), true,
                                    [&](const TextWord* u) {
                                        // Neighbouring lines join only at a font size within 5% of
                                        // the start word's.
                                        return u->base >= lo && u->base < top && overlapsAlong(u, blk, rot, 0) &&
                                               std::fabs(u->fontSize - fs) < 0.05 * fs;
                                    });
            if (w) {
                found = true;
                minBase = w->base;
            }
        }

        // The line below the block's bottom.
        {
            const double bottom = maxBase;
            const double hi = maxBase + lineSpace;
            TextWord* w = moveWords(pool, blk, pool->getBaseIdx(bottom), pool->getBaseIdx(hi), false,
                                    [&](const TextWord* u) {
                                        return u->base > bottom && u->base <= hi && overlapsAlong(u, blk, rot, 0) &&
                                               std::fabs(u->fontSize - fs) < 0.05 * fs;
                                    });
            if (w) {
                found = true;
                maxBase = w->base;
            }
        }

        // More words on the block's own lines.
        {
            const double lo = minBase - intraLineSpace;
            const double hi = maxBase + intraLineSpace;
            TextWord* w = moveWords(pool, blk, pool->getBaseIdx(lo), pool->getBaseIdx(hi), false,
                                    [&](const TextWord* u) {
                                        // Same-line words may differ in size by up to 60% and may
                                        // stand up to colSpace1 beyond the block's ends.
                                        return u->base >= lo && u->base <= hi &&
                                               overlapsAlong(u, blk, rot, colSpace1) &&
                                               std::fabs(u->fontSize - fs) < 0.6 * fs;
                                    });
            if (w)
                found = true;
        }

        // Short labels just beside the block.
        if (!found) {
            // Side labels are tried only in a round where no line and no same-line word joined.
            double lo = minBase - intraLineSpace;
            double hi = maxBase + intraLineSpace;
            if (addSideWords(pool, blk, pool->getBaseIdx(lo), pool->getBaseIdx(hi), lo, hi, fs, &minBase, &maxBase,
                             [&](const TextWord* u) { return closeOnLeft(u, blk, rot, colSpace2); }))
                found = true;
            // The bounds are recomputed because the left pass may have widened them.
            lo = minBase - intraLineSpace;
            hi = maxBase + intraLineSpace;
            if (addSideWords(pool, blk, pool->getBaseIdx(lo), pool->getBaseIdx(hi), lo, hi, fs, &minBase, &maxBase,
                             [&](const TextWord* u) { return closeOnRight(u, blk, rot, colSpace2); }))
                found = true;
        }
    } while (found);
    return blk;
}

// The block column of b0 as seen from an earlier block b1.
int blockColumnAfter(const TextBlock* b1, const TextBlock* b0, int primaryRot)
{
    double gapBefore, width, offset;
    switch (primaryRot) {
    case 1:
        gapBefore = b0->yMin - b1->yMax;
        width = b1->yMax - b1->yMin;
        offset = b0->yMin - b1->yMin;
        break;
    case 2:
        gapBefore = b1->xMin - b0->xMax;
        width = b1->xMax - b1->xMin;
        offset = b1->xMax - b0->xMax;
        break;
    case 3:
        gapBefore = b1->yMin - b0->yMax;
        width = b1->yMax - b1->yMin;
        offset = b1->yMax - b0->yMax;
        break;
    default:
        gapBefore = b0->xMin - b1->xMax;
        width = b1->xMax - b1->xMin;
        offset = b0->xMin - b1->xMin;
        break;
    }
    // For rotation 0, let b1 span x 0 to 100 with col 0 and 4 columns. If b0 starts at x 50, it
    // gets 0 + trunc(50/100*4) = 2; if it starts at x 120, past b1, it gets 0+4+3 = 7.
    if (gapBefore > 0)
        return b1->col + b1->nColumns + 3;
    if (width == 0)
        return b1->col;
    return b1->col + truncInt(offset / width * b1->nColumns);
}

// The characters of a block's vertical-writing words, with the spaces after them.
int uprightChars(const TextBlock* blk)
{
    int n = 0;
    for (const TextLine* line = blk->lines; line; line = line->next)
        for (const TextWord* w = line->words; w; w = w->next)
            if (w->flowCode == 1)
                n += w->len + (w->spaceAfter ? 1 : 0);
    return n;
}

// Vertical-writing columns read right to left, each top to bottom, whatever the page's rotation:
// they take each other's places in that order.
void orderUprightColumns(std::vector<TextBlock*>& blocks)
{
    // slots keeps the positions of the upright blocks in the current order. The sorted upright
    // blocks are written back into exactly those positions, so no other block moves.
    std::vector<size_t> slots;
    std::vector<TextBlock*> upright;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]->lines && blocks[i]->lines->words && blocks[i]->lines->words->flowCode == 1) {
            slots.push_back(i);
            upright.push_back(blocks[i]);
        }
    // Rightmost right edge first, then the topmost, each compared with tolerance.
    vlx_sort(upright, [](const TextBlock* a, const TextBlock* b) {
        int c = tolerantSign(b->xMax - a->xMax);
        return c != 0 ? c : tolerantSign(a->yMin - b->yMin);
    });
    for (size_t k = 0; k < slots.size(); ++k)
        blocks[slots[k]] = upright[k];
}

// The rotation holding most characters, the lower one on a tie; -1 when none holds any.
int mostCharacters(const int count[4])
{
    // With counts {5,0,5,2}, rotation 0 wins the tie with rotation 2, because the comparison is
    // strict.
    int best = -1;
    for (int r = 0; r < 4; ++r)
        if (count[r] > 0 && (best < 0 || count[r] > count[best]))
            best = r;
    return best;
}

} // namespace

void TextPage::coalesce(bool physLayout)
{
    tk_log(1, "TextPage::coalesce(physLayout=%d)", physLayout ? 1 : 0);

    // In raw order, no blocks or flows are built here; the page is taken as rotation 0, left to
    // right.
    if (rawOrder) {
        primaryRot = 0;
        primaryLR = true;
        return;
    }

    const UnicodeMap* uMap = globalParams ? globalParams->getTextEncoding() : nullptr;
    primaryRot = -1;
    blockCount = 0;
    blocks.clear();

    pdf_uline_processor* proc = pdf_uline_processor::slot();
    // Column groups and cell flags are set only when a processor exists and is in table mode.
    if (proc && proc->tables_mode)
        for (int r = 0; r < 4; ++r)
            if (pools[r])
                markColumnGroups(pools[r], proc);

    // Blocks, gathered rotation by rotation. Vertical-writing columns go to text boxes of their
    // own: their characters decide the rotation only of a page that has no other text.
    std::vector<TextBlock*> gathered;
    int count[4] = {0, 0, 0, 0};
    int uprightCount[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) {
        TextPool* pool = pools[r];
        if (!pool)
            continue;
        int startBaseIdx = pool->minBaseIdx;
        while (TextWord* word0 = pool->takeStartWord(&startBaseIdx)) {
            TextBlock* blk = assembleBlock(this, pool, r, word0);
            blk->coalesce(uMap);
            gathered.push_back(blk);
            const int upright = uprightChars(blk);
            // Upright characters are kept apart, so a page with 40 upright characters at rotation
            // 0 and 10 ordinary ones at rotation 1 gets primaryRot 1.
            count[r] += blk->charCount - upright;
            uprightCount[r] += upright;
        }
    }
    primaryRot = mostCharacters(count);
    // Used only when no rotation holds ordinary characters; stays -1 on a page with no characters
    // at all.
    if (primaryRot < 0)
        primaryRot = mostCharacters(uprightCount);
    blockCount = static_cast<int>(gathered.size());

    // Direction balance.
    long lrCount = 0;
    for (const TextBlock* blk : gathered)
        for (const TextLine* line = blk->lines; line; line = line->next)
            for (const TextWord* w = line->words; w; w = w->next)
                for (int k = 0; k < w->len; ++k) {
                    const Unicode c = w->text[static_cast<size_t>(k)];
                    if (unicodeTypeL(c))
                        ++lrCount;
                    else if (unicodeTypeR(c))
                        --lrCount;
                }
    // Strong left-to-right characters add and strong right-to-left ones subtract. A tie, or a page
    // with neither, counts as left to right.
    primaryLR = lrCount >= 0;

    blocks = gathered;
    // Column assignment below visits the blocks in this order, each against every earlier block.
    vlx_sort(blocks, TextBlock::cmpXYPrimaryRot);

    // Block columns.
    for (size_t i = 0; i < blocks.size(); ++i) {
        TextBlock* b0 = blocks[i];
        int col1 = 0;
        // The column is the largest that any earlier block implies; the block's line columns shift
        // by the same amount.
        for (size_t j = 0; j < i; ++j)
            col1 = std::max(col1, blockColumnAfter(blocks[j], b0, primaryRot));
        b0->col = col1;
        for (TextLine* line = b0->lines; line; line = line->next)
            for (int& c : line->col)
                c += col1;
    }

    vlx_sort(blocks, TextBlock::cmpYXPrimaryRot);

    // Free space beside each block. On vertical pages it runs along y, up to the page height.
    const bool vertical = primaryRot == 1 || primaryRot == 3;
    for (TextBlock* blk : blocks) {
        // Each block starts with the whole page extent along the primary axis; updatePriMinMax
        // then narrows it against every other block.
        blk->priMin = 0;
        blk->priMax = vertical ? pageHeight : pageWidth;
    }
    for (TextBlock* b : blocks)
        for (TextBlock* o : blocks)
            if (b != o)
                b->updatePriMinMax(o);

    // Flows.
    std::vector<TextBlock*> remaining = blocks;
    size_t left = remaining.size();
    size_t firstIdx = 0;
    TextFlow* lastFlow = flows;
    while (lastFlow && lastFlow->next)
        lastFlow = lastFlow->next;
    // Each outer pass starts one flow and nulls at least its start block, so the loop ends once
    // every block is in a flow.
    while (left > 0) {
        // firstIdx only moves forward, past taken slots.
        while (!remaining[firstIdx])
            ++firstIdx;

        // The upper-left block of what remains.
        size_t bIdx = firstIdx;
        TextBlock* b = remaining[firstIdx];
        for (size_t j = firstIdx + 1; j < remaining.size(); ++j) {
            TextBlock* n = remaining[j];
            if (!n)
                continue;
            // The scan stops at the first block lying wholly past b across the lines; before that,
            // a block that comes earlier along the line becomes the start.
            if (secondaryDelta(b, n) > 0)
                break;
            if (primaryBefore(n, b)) {
                b = n;
                bIdx = j;
            }
        }
        remaining[bIdx] = nullptr;
        --left;

        TextFlow* flow = new TextFlow(this, b);
        if (lastFlow)
            lastFlow->next = flow;
        else
            flows = flow;
        lastFlow = flow;

        // stackNext forms a stack of the flow's blocks. A block found below is pushed; when none
        // fits, the stack pops back to the block above and the search continues below that one.
        b->stackNext = nullptr;
        TextBlock* top = b;
        while (top) {
            // An average font size of 12 gives 30, so a block more than 30 past top's edge ends
            // the search; a block with no lines gives 0.
            const double blkSpace = 2.5 * (top->lines ? top->lines->getAvgFontSize() : 0);
            TextBlock* k = nullptr;
            size_t kIdx = 0;
            for (size_t j = firstIdx; j < remaining.size(); ++j) {
                TextBlock* n = remaining[j];
                if (!n)
                    continue;
                if (secondaryDelta(top, n) > blkSpace)
                    break;
                // Once a candidate is held, the scan stops at the first block lying past it.
                if (k && secondaryDelta(k, n) > 0)
                    break;
                if (n->isBelow(top) && (!k || primaryBefore(n, k))) {
                    k = n;
                    kIdx = j;
                }
            }
            // A candidate that blockFits rejects stays in remaining for a later flow.
            if (k && flow->blockFits(k)) {
                remaining[kIdx] = nullptr;
                --left;
                flow->addBlock(k);
                k->stackNext = top;
                top = k;
            } else {
                TextBlock* popped = top;
                top = top->stackNext;
                popped->stackNext = nullptr;
            }
        }
    }

    // The writers take the blocks in this order; the flows are built.
    orderUprightColumns(blocks);
}

} // namespace vlx
