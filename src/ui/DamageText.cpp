/*
 * Runs one pooled damage number through its life on screen: Show puts the text over a world point
 * and starts a tween sequence, AddHit starts that sequence over with a larger total, and the end
 * of the sequence hands the object back to the pool. Awake must have run first, because Show uses
 * the anchor and the start colour it caches. The sequence carries the component as its target,
 * which is how AddHit and Prewarm find and kill it. RestingBoxAt estimates the area a text will
 * cover from its length alone.
 */
#include "ui/DamageText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldAnchor.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace game {

void DamageText::Awake()
{
    // The colour and scale read here are the resting look that later calls go back to, so they
    // must be taken before an animation has touched the text.
    _valueText = GetComponentInChildren<platform::Text>(true);
    _textTransform = _valueText ? &_valueText->transform() : nullptr;
    _canvasGroup = GetComponent<platform::CanvasGroup>();
    if (_valueText)
        _startColor = _valueText->color;
    if (_textTransform)
        _restScale = _textTransform->localScale();
    _anchor = GetComponent<platform::WorldAnchor>();
    if (!_anchor)
        _anchor = gameObject().AddComponent<platform::WorldAnchor>();
}

namespace {
constexpr float kRestingRise = 10.0f; ///< [Units: canvas units] where the text stops after its first rise
} // namespace

void DamageText::Initialize(DamageTextType type, const platform::Vector3& worldPos, float value)
{
    Show(type, worldPos, value, nullptr, platform::Random::Range(-10.0f, 10.0f), 0.0f);
}

void DamageText::Show(DamageTextType type, const platform::Vector3& worldPos, float value, const void* owner,
                      float sideways, float rise)
{
    (void)type;
    // An earlier life of this pooled object ended with the text turned white, so the start colour
    // is put back first.
    if (_valueText)
        _valueText->color = _startColor;
    _randomOffset = platform::Vector3(sideways, 0.0f, 0.0f);
    _targetPosition = worldPos;
    _owner = owner;
    _total = value;
    _lastGrowth = platform::Time::time();
    _anchor->target = nullptr;
    _anchor->worldPoint = worldPos;
    _anchor->screenOffset = platform::Vector2(sideways, rise);
    _anchor->Refresh();
    if (!_valueText || !_textTransform)
        return;
    _valueText->SetText(fmt::format("{}", value));
    StartAnimation();
}

void DamageText::AddHit(float value)
{
    // Total and time are updated even when there is no text to draw, so Total and LastGrowth stay
    // right: a 12 that takes an 8 counts 20 from here on.
    _total += value;
    _lastGrowth = platform::Time::time();
    if (!_valueText || !_textTransform)
        return;
    // Started over from the pop: the total grows where it stands, white again, fully visible.
    platform::Tweens::KillTweensOf(this);
    _valueText->color = _startColor;
    if (_canvasGroup)
        _canvasGroup->alpha = 1.0f;
    // StartAnimation begins with a move to this same height, so the text stands still for those
    // 0.3 s before it pops.
    _textTransform->SetLocalPosition(platform::Vector3(0.0f, kRestingRise, 0.0f));
    _textTransform->SetLocalScale(_restScale); // the pop runs from 1.5 times this, wherever it was cut
    _valueText->SetText(fmt::format("{}", _total));
    StartAnimation();
}

platform::Rect DamageText::RestingBox()
{
    const platform::Vector3 p = transform().position();
    return RestingBoxAt(platform::Vector2(p.x, p.y), _valueText ? std::string_view(_valueText->text()) : "0");
}

// With a font size of 60, no outline and scale 1, "25" is 0.62 * 60 * 2 = 74.4 wide and 66 high;
// over the point (100, 200) its centre is (100, 210) and the box starts at (62.8, 177). An empty
// text counts as one character, so the box never loses its width.
platform::Rect DamageText::RestingBoxAt(platform::Vector2 at, std::string_view text)
{
    const auto* rt = GetComponent<platform::RectTransform>();
    const platform::Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
    const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
    const float em = _valueText ? static_cast<float>(_valueText->fontSize) : 60.0f;
    const float outline = _valueText ? _valueText->outlineWidth : 0.0f;
    // Digits of a heavy rounded face run about 0.62 em wide; the line is about 1.1 em high.
    const platform::Vector2 size =
        platform::Vector2(0.62f * em * static_cast<float>(std::max<size_t>(text.size(), 1)) + 2.0f * outline,
                          1.1f * em + 2.0f * outline) *
        scale;
    const platform::Vector2 centre = at + platform::Vector2(0.0f, kRestingRise * scale);
    return {centre.x - 0.5f * size.x, centre.y - 0.5f * size.y, size.x, size.y};
}

// The steps add up to 0.3 + 0.2 + 0.2 + 0.4 + 0.5 = 1.6 s; without a canvas group an empty
// interval replaces the fade, so the life is equally long. The first move must end at
// kRestingRise, or RestingBoxAt would describe a place where the text does not rest.
void DamageText::StartAnimation()
{
    platform::Text* text = _valueText;
    platform::CanvasGroup* group = _canvasGroup;
    platform::Transform* node = _textTransform;
    platform::Sequence seq = platform::Tweens::CreateSequence();
    seq.Append(platform::Tweens::LocalMoveY(*node, 10.0f, 0.3f));
    seq.Append(platform::Tweens::Scale(*node, platform::Vector3(1.5f), 0.2f).From());
    seq.Append(platform::Tweens::To(
        *text, [text] { return text->color; }, [text](platform::Vector4 c) { text->color = c; },
        platform::Vector4(1.0f), 0.2f));
    seq.AppendInterval(0.4f);
    if (group)
        seq.Append(platform::Tweens::To(
            *group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, 0.5f));
    else
        seq.AppendInterval(0.5f);
    // Alpha and height are undone here because Show resets only the colour; the next number from
    // this object would otherwise start faded out and already raised.
    seq.SetTarget(*this).OnComplete([this, group, node] {
        platform::Pool::Despawn(&gameObject());
        if (group)
            group->alpha = 1.0f;
        node->SetLocalPosition(platform::Vector3(0.0f));
    });
}

void DamageText::Prewarm(const platform::Template& tmpl, platform::Transform* parent, int count)
{
    platform::Pool::Prewarm(tmpl, count);
    // All at once, so the pool's lists and the sequence records reach the peak they must serve; then the
    // animations are killed before their first step (nothing moved) and the numbers go back to rest.
    std::vector<DamageText*> live;
    live.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        DamageText* t = platform::Pool::Spawn<DamageText>(
            tmpl, platform::Vector3(0.0f), platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), parent);
        if (!t)
            break;
        live.push_back(t);
    }
    struct Rest {
        platform::Vector3 position, scale;
        platform::Vector4 color;
        float alpha;
    };
    std::vector<Rest> rest;
    rest.reserve(live.size());
    // The look is saved before StartAnimation, so whatever setting up the tweens changes can be
    // put back exactly.
    for (DamageText* t : live) {
        Rest r{};
        if (t->_textTransform) {
            r.position = t->_textTransform->localPosition();
            r.scale = t->_textTransform->localScale();
        }
        r.color = t->_valueText ? t->_valueText->color : platform::Vector4(1.0f);
        r.alpha = t->_canvasGroup ? t->_canvasGroup->alpha : 1.0f;
        rest.push_back(r);
        if (t->_valueText && t->_textTransform)
            t->StartAnimation();
    }
    // Killed together from inside one callback, as when several numbers end in the same frame, so the
    // list of records waiting for release reaches its peak here too.
    platform::Tweens::DelayedCall(0.0f, [&live] {
        for (DamageText* t : live)
            platform::Tweens::KillTweensOf(t);
    }).Complete();
    // Both lists were filled in the same order, so rest[i] belongs to live[i]. Each number gets
    // its look back before it returns to the pool, as OnComplete did not do it.
    for (size_t i = 0; i < live.size(); ++i) {
        DamageText* t = live[i];
        if (t->_textTransform) {
            t->_textTransform->SetLocalPosition(rest[i].position);
            t->_textTransform->SetLocalScale(rest[i].scale);
        }
        if (t->_valueText)
            t->_valueText->color = rest[i].color;
        if (t->_canvasGroup)
            t->_canvasGroup->alpha = rest[i].alpha;
        platform::Pool::Despawn(&t->gameObject());
    }
}

} // namespace game
