#pragma once
// A stable merge sort for comparisons that cost far more than moving an
// element (a caller's callback, a lookup per side): the order of
// std::stable_sort for a strict weak order, in fewer comparisons. Short runs
// are sorted by binary insertion, runs already in order are kept, and a merge
// that keeps taking from one side takes the rest of that stretch by a
// doubling search (many equal keys make such stretches). Whatever the
// comparison answers, every access stays inside the range and the result is
// a permutation of the input.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace detail {

// How many times running one side must win before a merge searches ahead.
inline constexpr size_t StableSortGallop = 7;

// The number of leading elements of [AFirst, AFirst + ASize) that APred holds
// for, where it holds for a prefix: steps that double, then halving.
template <class T, class Pred>
size_t StableSortLeading(const T* AFirst, size_t ASize, Pred APred)
{
    if (ASize == 0 || !APred(AFirst[0]))
        return 0;
    size_t low = 0, high = 0; // APred holds at low
    for (size_t step = 1;; step *= 2) {
        high = low + step;
        if (high >= ASize) {
            high = ASize;
            break;
        }
        if (!APred(AFirst[high]))
            break;
        low = high;
    }
    ++low;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (APred(AFirst[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// [ABase, ABase + ASorted) is in order; the elements up to ACount join it.
template <class T, class Less>
void StableSortInsert(T* ABase, size_t ASorted, size_t ACount, Less& ALess)
{
    for (size_t i = ASorted; i < ACount; ++i) {
        // After the last element not above it.
        size_t low = 0, high = i;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (ALess(ABase[i], ABase[middle]))
                high = middle;
            else
                low = middle + 1;
        }
        if (low == i)
            continue;
        T value = std::move(ABase[i]);
        std::move_backward(ABase + low, ABase + i, ABase + i + 1);
        ABase[low] = std::move(value);
    }
}

// Merges the ordered runs [AFirst, AFirst + AMiddle) and [AFirst + AMiddle,
// AFirst + AEnd), the left one's elements first among equals. The left run
// goes to ABuffer; the output never passes the right run's next element.
template <class T, class Less>
void StableSortMerge(T* AFirst, size_t AMiddle, size_t AEnd, std::vector<T>& ABuffer, size_t& AGallop,
                     Less& ALess)
{
    // The left run's elements not above the right run's first stay where they are.
    const size_t kept = StableSortLeading(AFirst, AMiddle, [&](const T& x) { return !ALess(AFirst[AMiddle], x); });
    if (kept == AMiddle)
        return;
    const size_t leftSize = AMiddle - kept;
    if (ABuffer.size() < leftSize)
        ABuffer.resize(leftSize);
    T* out = AFirst + kept;
    std::move(out, AFirst + AMiddle, ABuffer.data());
    T *a = ABuffer.data(), *aEnd = a + leftSize;
    T *b = AFirst + AMiddle, *bEnd = AFirst + AEnd;
    // Until either run is used up; the right run's rest is in place already.
    [&] {
        for (;;) {
            size_t aWins = 0, bWins = 0;
            do {
                if (ALess(*b, *a)) {
                    *out++ = std::move(*b++);
                    ++bWins, aWins = 0;
                    if (b == bEnd)
                        return;
                } else {
                    *out++ = std::move(*a++);
                    ++aWins, bWins = 0;
                    if (a == aEnd)
                        return;
                }
            } while (aWins < AGallop && bWins < AGallop);
            ++AGallop;
            for (;;) {
                AGallop -= AGallop > 1;
                const size_t fromA = StableSortLeading(a, size_t(aEnd - a), [&](const T& x) { return !ALess(*b, x); });
                out = std::move(a, a + fromA, out);
                a += fromA;
                if (a == aEnd)
                    return;
                *out++ = std::move(*b++);
                if (b == bEnd)
                    return;
                const size_t fromB = StableSortLeading(b, size_t(bEnd - b), [&](const T& x) { return ALess(x, *a); });
                out = std::move(b, b + fromB, out);
                b += fromB;
                if (b == bEnd)
                    return;
                *out++ = std::move(*a++);
                if (a == aEnd)
                    return;
                if (fromA < StableSortGallop && fromB < StableSortGallop)
                    break;
            }
            ++AGallop;
        }
    }();
    std::move(a, aEnd, out);
}

} // namespace detail

// Sorts [AFirst, ALast) by ALess (a strict weak order), equal elements in
// their first order.
template <class T, class Less>
void StableSortFewerComparisons(T* AFirst, T* ALast, Less ALess)
{
    const size_t size = size_t(ALast - AFirst);
    if (size < 2)
        return;
    // Runs of 32 to 64 elements, which divide the size into nearly equal parts.
    size_t minRun = size, odd = 0;
    for (; minRun >= 64; minRun >>= 1)
        odd |= minRun & 1;
    minRun += odd;
    std::vector<size_t> ends; // each run's end
    for (size_t start = 0; start < size;) {
        size_t end = start + 1;
        if (end < size) {
            if (ALess(AFirst[end], AFirst[start])) {
                // Strictly descending, so turning it round keeps no equals apart.
                while (end + 1 < size && ALess(AFirst[end + 1], AFirst[end]))
                    ++end;
                std::reverse(AFirst + start, AFirst + end + 1);
            } else {
                while (end + 1 < size && !ALess(AFirst[end + 1], AFirst[end]))
                    ++end;
            }
            ++end;
        }
        const size_t filled = std::min(size, start + minRun);
        if (end < filled) {
            detail::StableSortInsert(AFirst + start, end - start, filled - start, ALess);
            end = filled;
        }
        ends.push_back(end);
        start = end;
    }
    // Neighbouring runs merge in pairs, a level at a time.
    std::vector<T> buffer;
    size_t gallop = detail::StableSortGallop;
    while (ends.size() > 1) {
        size_t merged = 0, start = 0;
        for (size_t r = 0; r + 1 < ends.size(); r += 2) {
            detail::StableSortMerge(AFirst + start, ends[r] - start, ends[r + 1] - start, buffer, gallop, ALess);
            start = ends[r + 1];
            ends[merged++] = start;
        }
        if (ends.size() % 2)
            ends[merged++] = ends.back();
        ends.resize(merged);
    }
}
