// Baseline buckets and unlinking in the word pool; the bounded layout sort.
#include "text_test_util.h"

#include "vlx_sort.h"

#include <algorithm>
#include <limits>
#include <random>

namespace {

// Collects bucket idx in list order by following next from its head, so a test can compare the
// whole chain at once.
std::vector<TextWord*> bucket(const TextPool& p, int idx)
{
    std::vector<TextWord*> v;
    for (TextWord* w = p.getPool(idx); w; w = w->next)
        v.push_back(w);
    return v;
}

TEST(Pool, BucketIndexTruncatesTowardZeroAndStaysBounded)
{
    EXPECT_EQ(TextPool::baseIdxOf(7.9), 1);
    // -2 lands in bucket 0 and -4.5 in bucket -1, so the index truncates toward zero rather than
    // flooring. NaN and both infinities still map to an index within the bounds checked below.
    EXPECT_EQ(TextPool::baseIdxOf(-2), 0);
    EXPECT_EQ(TextPool::baseIdxOf(-4.5), -1);
    EXPECT_EQ(TextPool::baseIdxOf(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_LE(TextPool::baseIdxOf(1e300), 1 << 20);
    EXPECT_GE(TextPool::baseIdxOf(-std::numeric_limits<double>::infinity()), -(1 << 20));
}

TEST(Pool, UnlinkClearsTheWordsLinks)
{
    TextPool p;
    std::unique_ptr<TextWord> a(hword(10, 50, "a")), b(hword(40, 50, "b"));
    p.addWord(a.get());
    p.addWord(b.get());
    // With a as the predecessor, b is cut out of bucket 12, where base 50 lands. Its next is
    // cleared and the pool's cursor is left null.
    p.unlinkWord(12, a.get(), b.get());
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(p.cursor, nullptr);
    EXPECT_EQ(bucket(p, 12), std::vector<TextWord*>{a.get()});
    // A null predecessor removes the bucket's head, which empties the bucket.
    p.unlinkWord(12, nullptr, a.get());
    EXPECT_EQ(p.getPool(12), nullptr);
}

TEST(LayoutSort, StableAndInBoundsWhateverTheComparator)
{
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < 100; ++i)
        v.push_back({(i * 7) % 5, i});
    // The comparator answers negative, zero or positive. Keys (i * 7) % 5 repeat 20 times each,
    // and equal keys must keep their input order, which shows as ascending second values.
    vlx_sort(v, [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first - b.first; });
    for (size_t i = 1; i < v.size(); ++i)
        ASSERT_TRUE(v[i - 1].first < v[i].first || (v[i - 1].first == v[i].first && v[i - 1].second < v[i].second));

    // Tolerant orders are not transitive; random answers must still leave a permutation.
    std::mt19937 rng(42);
    for (int n : {0, 1, 2, 3, 17, 1000}) {
        std::vector<int> p(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            p[static_cast<size_t>(i)] = i;
        // Each answer is -1, 0 or 1 at random. Sorting the result back must give 0..n-1 again, so
        // no element was lost or duplicated.
        vlx_sort(p, [&rng](int, int) { return static_cast<int>(rng() % 3) - 1; });
        std::sort(p.begin(), p.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(p[static_cast<size_t>(i)], i);
    }
}

} // namespace
