/*
 * Deals head indices out of one static list shared by all instances, so models created one after
 * another get different heads until the list is empty and the next Awake refills it. Awake must
 * keep its order: hide all heads, take one, then set the hair, which depends on the head just
 * taken.
 */
#include "ai/RandomHeads.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

#include <algorithm>

namespace game {

std::vector<int> RandomHeads::_notUsedNumbers;

void RandomHeads::ResetSharedList()
{
    _notUsedNumbers.clear();
}

void RandomHeads::Awake()
{
    FP_ASSERT(!heads.empty(), "RandomHeads needs at least one head");
    if (_notUsedNumbers.empty())
        for (int i = 0; i < static_cast<int>(heads.size()); ++i)
            _notUsedNumbers.push_back(i);
    DiactiveAllHeads();
    TakeRandomHead();
    CheckHair();
}

void RandomHeads::DiactiveAllHeads()
{
    for (platform::GameObject* head : heads)
        if (head)
            head->SetActive(false);
}

void RandomHeads::TakeRandomHead()
{
    // The upper bound is the list's size - 1 (exclusive): the last entry is only taken when it is alone.
    const int i = platform::Random::Range(0, static_cast<int>(_notUsedNumbers.size()) - 1);
    // With [0, 1, 2] left, i is 0 or 1. If 1 is taken, [0, 2] remains, the next draw gives 0, and
    // 2 comes last.
    _currentNumber = _notUsedNumbers[i];
    _notUsedNumbers.erase(_notUsedNumbers.begin() + i);
    // The list may have been filled by another model from its own head count, so the index is
    // checked against this one's.
    FP_ASSERT(_currentNumber < static_cast<int>(heads.size()),
              "models sharing head indices need as many heads");
    _currentHead = heads[_currentNumber];
    if (_currentHead)
        _currentHead->SetActive(true);
}

void RandomHeads::CheckHair()
{
    if (!hair)
        return;
    const bool noHair =
        std::find(headsWithoutHair.begin(), headsWithoutHair.end(), _currentHead) != headsWithoutHair.end();
    hair->SetActive(!noHair);
}

} // namespace game
