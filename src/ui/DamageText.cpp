#include "ui/DamageText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldAnchor.h"

#include <fmt/format.h>

namespace game {

void DamageText::Awake()
{
    _valueText = GetComponentInChildren<platform::Text>(true);
    _textTransform = _valueText ? &_valueText->transform() : nullptr;
    _canvasGroup = GetComponent<platform::CanvasGroup>();
    if (_valueText)
        _startColor = _valueText->color;
    _anchor = GetComponent<platform::WorldAnchor>();
    if (!_anchor)
        _anchor = gameObject().AddComponent<platform::WorldAnchor>();
}

void DamageText::Initialize(DamageTextType type, const platform::Vector3& worldPos, float value)
{
    (void)type;
    if (_valueText)
        _valueText->color = _startColor;
    _randomOffset = platform::Vector3(platform::Random::Range(-10.0f, 10.0f), 0.0f, 0.0f);
    _targetPosition = worldPos;
    _anchor->target = nullptr;
    _anchor->worldPoint = worldPos;
    _anchor->screenOffset = platform::Vector2(_randomOffset.x, 0.0f);
    _anchor->Refresh();
    if (!_valueText || !_textTransform)
        return;
    _valueText->SetText(fmt::format("{}", value));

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
    seq.SetTarget(*this).OnComplete([this, group, node] {
        platform::Pool::Despawn(&gameObject());
        if (group)
            group->alpha = 1.0f;
        node->SetLocalPosition(platform::Vector3(0.0f));
    });
}

} // namespace game
