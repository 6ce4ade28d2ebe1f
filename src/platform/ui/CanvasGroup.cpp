/*
 * Registers groups and masks on their object's RectTransform while they are enabled, so a walk up
 * the tree finds them through the rect. The interactable check climbs from a rect through its
 * parents and stops at the first registered group that is switched off; objects without a rect or
 * a group are passed over.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool CanvasGroup::IsInteractableAt(const RectTransform& rt)
{
    for (const Transform* t = &rt.transform(); t; t = t->parent()) {
        RectTransform* r = t->gameObject().GetComponent<RectTransform>();
        if (r && r->group() && !r->group()->interactable)
            return false;
    }
    return true;
}

void CanvasGroup::OnEnable()
{
    RectTransform* rt = GetComponent<RectTransform>();
    FP_ASSERT(rt != nullptr, "a CanvasGroup needs a RectTransform on its object (use CreateUiObject)");
    if (rt) {
        FP_ASSERT(rt->_group == nullptr || rt->_group == this, "one CanvasGroup per UI object");
        rt->_group = this;
    }
    _rt = rt;
}

void CanvasGroup::OnDisable()
{
    // Cleared only if it still points here, so another group's registration on the same rect is
    // kept.
    if (_rt && _rt->_group == this)
        _rt->_group = nullptr;
    _rt = nullptr;
}

void RectMask::OnEnable()
{
    RectTransform* rt = GetComponent<RectTransform>();
    FP_ASSERT(rt != nullptr, "a RectMask needs a RectTransform on its object (use CreateUiObject)");
    if (rt)
        rt->_mask = this;
    _rt = rt;
}

void RectMask::OnDisable()
{
    if (_rt && _rt->_mask == this)
        _rt->_mask = nullptr;
    _rt = nullptr;
}

} // namespace platform
