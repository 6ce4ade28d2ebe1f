// The merge of a step's contact records into one per pair: with many records and pairs seen more than
// once, what each pair keeps follows the order the records were made in, not the sort's way with ties.

#include "platform/physics/PairRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::physicsdetail::MergePairRecords;
using platform::physicsdetail::PairRecord;

TEST(PairRecords, EachPairKeepsItsFirstRecordAndItsContactsInTheOrderTheyWereMade)
{
    // 48 records over 12 pairs, each pair's four records spread through the list; record i carries i as
    // its relative velocity and as its one contact's separation.
    constexpr int kPairs = 12, kRecords = 48;
    std::vector<PairRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        PairRecord r;
        r.key = static_cast<uint64_t>((i * 5) % kPairs);
        r.relativeVelocity.x = static_cast<float>(i);
        r.contactCount = 1;
        r.contacts[0].separation = static_cast<float>(i);
        r.minDistance = static_cast<float>(i);
        records.push_back(r);
    }
    MergePairRecords(records);
    ASSERT_EQ(records.size(), static_cast<size_t>(kPairs));
    for (size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(k);
        const PairRecord& r = records[k];
        EXPECT_EQ(r.key, k);
        std::vector<float> made; // the records of this pair, in the order they were made
        for (int i = 0; i < kRecords; ++i)
            if (static_cast<uint64_t>((i * 5) % kPairs) == k)
                made.push_back(static_cast<float>(i));
        EXPECT_EQ(r.relativeVelocity.x, made.front());
        EXPECT_EQ(r.minDistance, made.front());
        ASSERT_EQ(r.contactCount, 4);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_EQ(r.contacts[c].separation, made[c]);
    }
}

} // namespace
