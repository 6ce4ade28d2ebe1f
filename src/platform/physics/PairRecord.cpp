#include "platform/physics/PairRecord.h"

#include <algorithm>

namespace platform::physicsdetail {

void MergePairRecords(std::vector<PairRecord>& records)
{
    // Stable: the records of one pair keep the order the step made them in (a body's manifolds, a sweep
    // and a manifold), so what the merge keeps is the same whatever the standard library's sort. The
    // place breaks the ties rather than std::stable_sort, which takes a buffer from the heap every call.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].made = static_cast<uint32_t>(i);
    std::sort(records.begin(), records.end(), [](const PairRecord& x, const PairRecord& y) {
        return x.key != y.key ? x.key < y.key : x.made < y.made;
    });
    size_t out = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        PairRecord& r = records[i];
        if (out > 0 && records[out - 1].key == r.key) {
            PairRecord& into = records[out - 1];
            into.trigger = into.trigger || r.trigger;
            into.minDistance = std::min(into.minDistance, r.minDistance);
            for (uint8_t c = 0; c < r.contactCount && into.contactCount < into.contacts.size(); ++c)
                into.contacts[into.contactCount++] = r.contacts[c];
            continue;
        }
        if (out != i)
            records[out] = r;
        ++out;
    }
    records.resize(out);
}

} // namespace platform::physicsdetail
