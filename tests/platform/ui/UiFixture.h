#pragma once
// A fresh engine with a UI system, a window of a chosen size and one root canvas, plus pointer helpers
// that push events and run a frame.

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace uitest {

class UiFixture : public testsupport::EngineFixture {
protected:
    UiFixture()
    {
        SetScreen(1080, 1920);
        canvas = platform::CreateCanvas("Canvas");
        root = canvas->GetComponent<platform::RectTransform>();
    }

    void SetScreen(int width, int height)
    {
        engine.input.screenWidth = width;
        engine.input.screenHeight = height;
        platform::UiSystem::Get().UpdateCanvases(width, height);
    }

    /// A centre-anchored object at `pos` (canvas units from the parent's centre) of `size`.
    static platform::RectTransform* MakeBox(platform::RectTransform* parent, platform::Vector2 pos,
                                            platform::Vector2 size, const char* name = "Box")
    {
        platform::RectTransform* rt = platform::CreateUiObject(name, parent);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }

    /// A button with an image that counts its clicks into `clicks`.
    static platform::Button* MakeButton(platform::RectTransform* parent, platform::Vector2 pos,
                                        platform::Vector2 size, int* clicks, const char* name = "Button")
    {
        platform::RectTransform* rt = MakeBox(parent, pos, size, name);
        rt->gameObject().AddComponent<platform::Image>();
        auto* b = rt->gameObject().AddComponent<platform::Button>();
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }

    void Pointer(platform::PointerPhase phase, platform::Vector2 px, int id = 0)
    {
        engine.input.PushPointer({id, phase, px});
        Step();
    }
    void Down(platform::Vector2 px, int id = 0) { Pointer(platform::PointerPhase::Down, px, id); }
    void Move(platform::Vector2 px, int id = 0) { Pointer(platform::PointerPhase::Move, px, id); }
    void Up(platform::Vector2 px, int id = 0) { Pointer(platform::PointerPhase::Up, px, id); }
    void Tap(platform::Vector2 px)
    {
        Down(px);
        Up(px);
    }

    platform::Canvas* canvas = nullptr;
    platform::RectTransform* root = nullptr;
};

} // namespace uitest
