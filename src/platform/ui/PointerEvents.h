#pragma once
// Pointer events for UI components. A component receives an event by deriving from the handler interface;
// the UI system finds the handler on the topmost graphic under the pointer or on its nearest parent that
// has one. Later siblings are on top and are asked first.
//
//   down  -> IPointerDownHandler on the pressed object (the press target)
//   move  -> IBeginDragHandler once past the drag threshold, then IDragHandler (only after a down on the
//            drag target; a drag that starts on another object than the press target cancels the press)
//   up    -> IPointerUpHandler on the press target; IPointerClickHandler when the pointer comes up over
//            the same object it went down on; IEndDragHandler when a drag was running

#include "platform/core/GameObject.h"
#include "platform/core/ObjectHandle.h"
#include "platform/math/Math.h"

namespace platform {

/// What a handler learns about one pointer; the UI system owns it and keeps it between events.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0.0f};      ///< [Units: px] origin bottom-left
    Vector2 delta{0.0f};         ///< [Units: px] moved since this pointer's previous event
    Vector2 pressPosition{0.0f}; ///< [Units: px] where it went down
    bool dragging = false;       ///< a drag has begun and not ended
    /// An IInitializePotentialDragHandler clears it to drag from the first move
    bool useDragThreshold = true;
    bool eligibleForClick = false;
    Ref<GameObject> pointerPress;                ///< the press target, or null
    Ref<GameObject> pointerDrag;                 ///< the drag target, or null
    GameObject* pointerCurrentRaycast = nullptr; ///< the topmost hit graphic's object at this event, or null
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
/// Called on the drag target right after the down, before any drag.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

} // namespace platform
