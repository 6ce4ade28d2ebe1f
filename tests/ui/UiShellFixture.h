#pragma once
// A fresh engine with every service and a 1080 x 1920 screen, a root canvas and a canvas controller on
// it, and helpers to make screens of fading or sliding panels.

#include "platform/app/EngineServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace uitest {

class UiShellFixture : public testsupport::EngineFixture {
protected:
    UiShellFixture()
    {
        std::string err;
        EXPECT_TRUE(platform::InstallEngineServices(engine, {}, err)) << err;
        engine.input.screenWidth = 1080;
        engine.input.screenHeight = 1920;
        platform::UiSystem::Get().UpdateCanvases(1080, 1920);
        platform::Canvas* canvas = platform::CreateCanvas("Canvas");
        root = canvas->GetComponent<platform::RectTransform>();
        controller = canvas->gameObject().AddComponent<game::CanvasController>();
    }

    /// A stretched panel with its group under the root.
    platform::CanvasGroup* Panel(const char* name)
    {
        platform::RectTransform* rt = platform::CreateUiObject(name, root);
        rt->Stretch();
        return rt->gameObject().AddComponent<platform::CanvasGroup>();
    }
    /// A screen of one panel fading in over `show` s and out over `hide` s.
    game::Layout& AddFadingScreen(game::LayoutType type, float show = 0.3f, float hide = 0.3f)
    {
        game::Layout layout;
        layout.layoutType = type;
        layout.layoutParts.push_back(game::LayoutPart::Fading(Panel("Panel"), show, hide));
        controller->layouts.push_back(std::move(layout));
        return controller->layouts.back();
    }
    float Alpha(game::LayoutType type, size_t part = 0)
    {
        return controller->FindLayout(type)->layoutParts[part].canvasGroup->alpha;
    }

    platform::RectTransform* root = nullptr;
    game::CanvasController* controller = nullptr;
};

} // namespace uitest
