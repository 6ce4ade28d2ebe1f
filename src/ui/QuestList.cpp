/*
 * Puts announced quests into the list's slots, keeps their goal counts current and plays a
 * completion on each finished one. A quest from the manager's event joins `_waitingQuests`;
 * PlaceWaitingQuests gives it a free slot, or the slot of the oldest completed quest once its
 * animation has ended. `_completedSlots` holds the order in which slots may be given up, and
 * `_placing` marks a wait in progress. After a change the slots are stacked again at the end of
 * the frame, which leaves x as it is, while a slot's entry slide leaves y.
 */
#include "ui/QuestList.h"

#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "quests/QuestManager.h"
#include "ui/UiTerms.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

std::string CompletedText(const game::Quest& quest)
{
    return "<size=13>" + quest.Info.Name + "<br><color=#FFC35A><size=11>" +
           platform::Localization::Translate(terms::kQuestCompleted);
}

/// Each goal's amount, as the slot's text shows it.
std::vector<int> Amounts(const game::Quest& quest)
{
    std::vector<int> out;
    for (const auto& goal : quest.Goals)
        out.push_back(goal->CurrentAmount());
    return out;
}

} // namespace

std::string QuestListSlot::GoalsText(const game::Quest& quest)
{
    using platform::Localization;
    std::string goals;
    for (const auto& goal : quest.Goals) {
        if (!goals.empty())
            goals += Localization::Translate(terms::kQuestGoalsJoin);
        std::string text = Localization::Translate(goal->GetDescription());
        // A goal that counts more than one raise shows how far it has come.
        if (goal->RequiredAmount > 1) {
            // Amounts past the need are held at it: 7 of 6 reads as 6 of 6.
            const int shown = std::clamp(goal->CurrentAmount(), 0, goal->RequiredAmount);
            text = Localization::Format(Localization::Translate(terms::kQuestProgress), text, shown,
                                        goal->RequiredAmount);
        }
        goals += text;
    }
    return goals;
}

platform::RectTransform* QuestListSlot::GetRect()
{
    if (!_rectTransform)
        _rectTransform = GetComponent<platform::RectTransform>();
    return _rectTransform;
}

platform::Text* QuestListSlot::GetText()
{
    if (!_text)
        _text = GetComponentInChildren<platform::Text>(true);
    return _text;
}

void QuestListSlot::Initialize(game::Quest* quest)
{
    // A slot given up by a completed quest: its completion stops and its marks go back to an open quest.
    if (_quest) {
        // The marks are reset after the kill, so the ending sequence cannot change them
        // afterwards.
        platform::Tweens::KillTweensOf(&gameObject(), true);
        if (completeMark)
            completeMark->gameObject().SetActive(false);
        if (questMark)
            questMark->gameObject().SetActive(true);
    }
    _quest = quest;
    // Called to fill `_text`, which ShowGoals reads directly.
    GetText();
    if (!_canvasGroup)
        _canvasGroup = GetComponent<platform::CanvasGroup>();
    ShowGoals();
    _isInitialized = true;
}

void QuestListSlot::ShowGoals()
{
    // Remembers the raw amounts, not the clamped ones, for Update to compare with.
    _shownAmounts = Amounts(*_quest);
    if (_text)
        _text->SetText("<size=13>" + _quest->Info.Name + "<br><size=11>" + GoalsText(*_quest));
}

void QuestListSlot::Update()
{
    // The counts move as the goals count; a completed quest's line belongs to its completion.
    if (!_quest || _quest->Completed() || IsPlayingComplete())
        return;
    // The size test comes first so the loop indexes both lists only when they are equally long; it
    // stops at the first difference. The text is rebuilt only then, not every frame.
    bool changed = _shownAmounts.size() != _quest->Goals.size();
    for (size_t i = 0; !changed && i < _shownAmounts.size(); ++i)
        changed = _shownAmounts[i] != _quest->Goals[i]->CurrentAmount();
    if (changed)
        ShowGoals();
}

void QuestListSlot::PlayComplete()
{
    if (!_quest)
        return;
    if (questMark)
        questMark->gameObject().SetActive(false);
    // The steps run one after another: 0.35 s for the mark, then 0.5 s for the shine with the 0.4
    // s text change alongside it, 0.85 s in all. Without a shine the text follows the mark, making
    // 0.75 s.
    platform::Sequence seq = platform::Tweens::CreateSequence();
    // Ties the sequence to this object, the key under which Initialize stops it.
    seq.SetTarget(platform::TweenTarget(gameObject()));
    _completion = seq;
    if (completeMark) {
        platform::Transform* mark = completeMark;
        const platform::Vector3 authored = mark->localScale();
        // From makes 1.4 times the authored scale the start, so the mark shrinks to its own size.
        // It is activated only when its step starts.
        seq.Append(platform::Tweens::Scale(*mark, authored * 1.4f, 0.35f).From().OnStart([mark] {
            mark->gameObject().SetActive(true);
        }));
    }
    if (completeShine) {
        platform::Transform* shine = completeShine;
        seq.Append(platform::Tweens::LocalMoveX(*shine, 300.0f, 0.5f).SetRelative().OnComplete([shine] {
            // Puts the shine back for the next completion: from x = -150 it ends at 150, and 150 -
            // 300 is -150 again.
            platform::Vector3 p = shine->localPosition();
            shine->SetLocalPosition({p.x - 300.0f, p.y, p.z});
        }));
    }
    if (platform::Text* text = GetText()) {
        const std::string end = CompletedText(*_quest);
        auto tween = platform::Tweens::Text(
            platform::TweenTarget(*text), [text] { return std::string_view(text->text()); },
            [text](std::string_view s) { text->SetText(s); }, end, 0.4f);
        if (completeShine)
            seq.Join(tween);
        else
            seq.Append(tween);
    }
}

void QuestListSlot::OnEnable()
{
    // ShowQuest initializes a slot before activating it, so a new quest's first activation passes
    // this test; a slot not yet given a quest does not animate.
    if (!_isInitialized)
        return;
    if (!_canvasGroup)
        _canvasGroup = GetComponent<platform::CanvasGroup>();
    platform::RectTransform* rt = GetRect();
    if (!_canvasGroup || !rt || _canvasGroup->alpha >= 1.0f)
        return;
    platform::CanvasGroup* group = _canvasGroup;
    platform::Tweens::KillTweensOf(group);
    platform::Tweens::To(
        platform::TweenTarget(group, group->gameObject().handle()), [group] { return group->alpha; },
        [group](float a) { group->alpha = a; }, 1.0f, 0.3f);
    const platform::Vector2 place = rt->anchoredPosition();
    // Steps 15 units aside and slides back to `place.x`. The setter rereads y each time, so a
    // re-stack during the slide is kept.
    rt->SetAnchoredPosition({place.x + 15.0f, place.y});
    platform::Tweens::To(
        platform::TweenTarget(rt, gameObject().handle()), [rt] { return rt->anchoredPosition().x; },
        [rt](float x) {
            rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
        },
        place.x, 0.3f);
}

void QuestList::OnEnable()
{
    QuestManager* manager = QuestManager::instance;
    if (!manager || _subscribed)
        return;
    manager->OnAddQuestEvent.Add(this, &QuestList::OnAddQuest);
    manager->OnQuestCompletedEvent.Add(this, &QuestList::OnQuestCompleted);
    _subscribed = true;
}

void QuestList::OnDisable()
{
    // Disabling ended the wait; a quest announced while the list is away is not shown either.
    _waitingQuests.clear();
    _placing = {};
    if (!_subscribed)
        return;
    _subscribed = false;
    if (QuestManager* manager = QuestManager::instance) {
        manager->OnAddQuestEvent.Remove(this, &QuestList::OnAddQuest);
        manager->OnQuestCompletedEvent.Remove(this, &QuestList::OnQuestCompleted);
    }
}

void QuestList::OnAddQuest(game::Quest* quest)
{
    _waitingQuests.push_back(quest);
    PlaceWaitingQuests();
    UpdateSlotTransform();
}

void QuestList::PlaceWaitingQuests()
{
    // The front quest stays queued while a wait is on; `_placing` then holds back later arrivals
    // too, which keeps the arrival order.
    while (!_waitingQuests.empty() && !_placing) {
        QuestListSlot* target = nullptr;
        for (QuestListSlot* slot : slots)
            if (slot && !slot->Quest()) {
                target = slot;
                break;
            }
        // Every slot taken: the oldest completed quest gives its slot up, so a long chain keeps showing its
        // newest quests. A completion still playing is seen to its end first (the quest that completed in
        // this very frame is often the one whose chain announces the next).
        if (!target)
            target = OldestCompletedSlot();
        if (!target) {
            _waitingQuests.pop_front(); // no room: not shown
            continue;
        }
        if (target->IsPlayingComplete()) {
            // The wait needs an active list to run on; without it nothing would come back for the
            // queue, so the queue is dropped.
            if (isActiveAndEnabled())
                _placing = StartCoroutine(PlaceWhenShownProcess(target));
            else
                _waitingQuests.clear();
            return;
        }
        game::Quest* quest = _waitingQuests.front();
        _waitingQuests.pop_front();
        ShowQuest(*target, quest);
    }
}

void QuestList::ShowQuest(QuestListSlot& slot, game::Quest* quest)
{
    // The slot now stands for another quest, so its old completion must leave the order, or the
    // new quest could lose its slot as if completed.
    std::erase(_completedSlots, &slot);
    slot.Initialize(quest);
    slot.gameObject().SetActive(true);
    // A quest that completed while it waited for its slot shows its completion now.
    if (quest->Completed()) {
        slot.PlayComplete();
        _completedSlots.push_back(&slot);
    }
}

QuestListSlot* QuestList::OldestCompletedSlot() const
{
    // A completion the list did not see (it was not listening then) is older than any it saw.
    for (QuestListSlot* slot : slots)
        if (slot && slot->Quest() && slot->Quest()->Completed() &&
            std::find(_completedSlots.begin(), _completedSlots.end(), slot) == _completedSlots.end())
            return slot;
    return _completedSlots.empty() ? nullptr : _completedSlots.front();
}

platform::Routine QuestList::PlaceWhenShownProcess(QuestListSlot* slot)
{
    co_await platform::WaitUntil([slot] { return !slot->IsPlayingComplete(); });
    // Must be cleared first, or the loop in PlaceWaitingQuests would not run and the queue would
    // stay stuck.
    _placing = {};
    PlaceWaitingQuests();
    UpdateSlotTransform();
}

void QuestList::OnQuestCompleted(game::Quest* quest)
{
    // A quest still waiting matches no slot here; ShowQuest plays its completion when it gets one.
    for (QuestListSlot* slot : slots)
        if (slot && slot->Quest() == quest) {
            slot->PlayComplete();
            _completedSlots.push_back(slot);
            break;
        }
    UpdateSlotTransform();
}

void QuestList::UpdateSlotTransform()
{
    if (isActiveAndEnabled())
        StartCoroutine(UpdateSlotTransformProcess());
}

platform::Routine QuestList::UpdateSlotTransformProcess()
{
    co_await platform::WaitForEndOfFrame();
    // Restarting at 0 makes repeated runs in one frame give the same result. Free slots take no
    // room: three shown slots 40 high land at 0, -45 and -90.
    _yPos = 0.0f;
    for (QuestListSlot* slot : slots) {
        if (!slot || !slot->Quest())
            continue;
        platform::RectTransform* rt = slot->GetRect();
        if (!rt)
            continue;
        rt->SetAnchoredPosition({rt->anchoredPosition().x, _yPos});
        _yPos -= rt->rect().height + kSlotSpacing;
    }
}

} // namespace game
