/* A stable sort with qsort's interface: a bottom-up merge sort over a scratch buffer, with insertion
   sort for short runs. */
#include "PortableLibm.h"

#include <stdlib.h>
#include <string.h>

enum { kRun = 8 }; /* elements sorted by insertion before merging */

typedef int (*Compare)(const void*, const void*);

static void InsertionSort(unsigned char* base, size_t n, size_t size, Compare compare, unsigned char* tmp)
{
    for (size_t i = 1; i < n; ++i) {
        size_t j = i;
        // Moves element i left past every element greater than it (never past an equal one).
        while (j > 0 && compare(base + (j - 1) * size, base + i * size) > 0)
            --j;
        if (j == i)
            continue;
        memcpy(tmp, base + i * size, size);
        memmove(base + (j + 1) * size, base + j * size, (i - j) * size);
        memcpy(base + j * size, tmp, size);
    }
}

static void Merge(const unsigned char* from, unsigned char* to, size_t lo, size_t mid, size_t hi, size_t size,
                  Compare compare)
{
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        // Ties take the left run's element first: that is the stability.
        if (compare(from + j * size, from + i * size) < 0)
            memcpy(to + (k++) * size, from + (j++) * size, size);
        else
            memcpy(to + (k++) * size, from + (i++) * size, size);
    }
    memcpy(to + k * size, from + i * size, (mid - i) * size);
    k += mid - i;
    memcpy(to + k * size, from + j * size, (hi - j) * size);
}

void fp_stable_qsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*))
{
    if (n < 2 || size == 0)
        return;
    unsigned char* a = (unsigned char*)base;
    unsigned char* tmp = (unsigned char*)malloc(size);
    unsigned char* buffer = n > kRun ? (unsigned char*)malloc(n * size) : NULL;
    if (!tmp || (n > kRun && !buffer)) {
        free(buffer);
        if (tmp) {
            InsertionSort(a, n, size, compare, tmp);
            free(tmp);
            return;
        }
        // Not even one element's worth of memory: adjacent swaps through a byte at a time.
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && compare(a + (j - 1) * size, a + j * size) > 0; --j)
                for (size_t b = 0; b < size; ++b) {
                    unsigned char t = a[(j - 1) * size + b];
                    a[(j - 1) * size + b] = a[j * size + b];
                    a[j * size + b] = t;
                }
        return;
    }
    for (size_t lo = 0; lo < n; lo += kRun)
        InsertionSort(a + lo * size, (n - lo < kRun ? n - lo : kRun), size, compare, tmp);
    free(tmp);
    if (!buffer)
        return;
    unsigned char* from = a;
    unsigned char* to = buffer;
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            Merge(from, to, lo, mid, hi, size, compare);
        }
        unsigned char* t = from;
        from = to;
        to = t;
    }
    if (from != a)
        memcpy(a, from, n * size);
    free(buffer);
}
