/*
 * Builds a full-screen ad from UI objects in code and keeps it in step with the SDK, which owns
 * the ad's state. Create makes the canvas, stores the SDK pointer and runs Build, which lays out
 * the widgets and ends with a first Update. Update then polls the SDK and turns its countdown and
 * reward state into text, bar fill and scale pulses. Control flows back through two button
 * handlers that call the SDK's Close and Click; neither removes the overlay itself. One file-level
 * pointer, set in Build and cleared in OnDestroy, backs Active.
 */
#include "platform/sdk/AdOverlayView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/PortableMath.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <cmath>
#include <string>

namespace platform {

namespace {

// Not owned: the newest built overlay replaces whatever was here.
AdOverlayView* gActive = nullptr;

RectTransform* Box(RectTransform* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 pos,
                   const Vector4& color, const char* sprite = "panel")
{
    RectTransform* rt = CreateUiObject(name, parent, anchor, size, pos);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->sprite = sprite ? UiSystem::Get().GetSprite(sprite) : nullptr;
    // The null test comes first because a string_view must not be built from a null pointer. Only
    // "panel" is sliced, so its borders keep their size when the box is stretched.
    img->type = sprite && std::string_view(sprite) == "panel" ? ImageType::Sliced : ImageType::Simple;
    img->color = color;
    return rt;
}

// Takes no anchor, so a label that belongs at a screen edge is re-anchored by the caller
// afterwards.
Text* Label(RectTransform* parent, std::string_view text, int size, Vector2 box, Vector2 pos,
            const Vector4& color = {1, 1, 1, 1})
{
    RectTransform* rt = CreateUiObject("Text", parent);
    rt->SetSizeDelta(box);
    rt->SetAnchoredPosition(pos);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->fontSize = size;
    t->color = color;
    t->SetText(text);
    return t;
}

} // namespace

AdOverlayView* AdOverlayView::Create(LocalAdSdk& sdk)
{
    Canvas* canvas = CreateCanvas("AdOverlay", kSortingOrder);
    canvas->gameObject().DontDestroyOnLoad();
    auto* view = canvas->gameObject().AddComponent<AdOverlayView>();
    // Must be set before Build, which reads the debugger flag from it and ends in an Update that
    // does nothing without it. Only the address is kept, so the SDK has to outlive its use here.
    view->_sdk = &sdk;
    view->Build();
    return view;
}

AdOverlayView* AdOverlayView::Active()
{
    // An overlay that no longer reports itself alive counts as none, even if the pointer has not
    // been cleared yet.
    return gActive && gActive->IsAlive() ? gActive : nullptr;
}

float AdOverlayView::SecondsLeft() const
{
    // 0 also stands for "no SDK", so it does not by itself prove that a countdown ran out.
    return _sdk ? _sdk->SecondsLeft() : 0.0f;
}

bool AdOverlayView::IsRewardGranted() const
{
    return _sdk && _sdk->IsRewardGranted();
}

void AdOverlayView::Build()
{
    gActive = this;
    RectTransform* root = GetComponent<RectTransform>();
    // The backdrop takes every tap that misses the buttons: the game below must not see them.
    RectTransform* back = CreateUiObject("Backdrop", root);
    // Anchors at opposite corners with no extra size make the backdrop follow the root's size.
    back->SetAnchors({0, 0}, {1, 1});
    back->SetSizeDelta({0, 0});
    back->gameObject().AddComponent<Image>()->color = ColorFromHex(0x0B0F17);

    // The sponsor's creative.
    RectTransform* creative =
        Box(root, "Creative", {0.5f, 0.5f}, {960, 1180}, {0, 40}, ColorFromHex(0x2B7FFF));
    Box(creative, "Glow", {0.5f, 0.5f}, {900, 560}, {0, 230}, ColorFromHex(0x66B2FF, 0.55f), "soft_circle");
    const char* icons[3] = {"star", "coin", "star"};
    const Vector2 iconPos[3] = {{-320, 300}, {300, 380}, {330, 160}};
    for (int i = 0; i < 3; ++i)
        _icons[i] =
            Box(creative, "Icon", {0.5f, 0.5f}, {170, 170}, iconPos[i], ColorFromHex(0xFFD23F), icons[i]);
    // The product: a plunger, handle up, rubber cup down.
    Box(creative, "Handle", {0.5f, 0.5f}, {56, 330}, {0, 150}, ColorFromHex(0x9A6A3A));
    Box(creative, "Cup", {0.5f, 0.5f}, {300, 210}, {0, -40}, ColorFromHex(0xE8412C), "circle");
    Box(creative, "Rim", {0.5f, 0.5f}, {340, 44}, {0, -140}, ColorFromHex(0xB72E1E));
    _title = Label(creative, "TURBO PLUNGER 3000", 80, {920, 120}, {0, -310})->GetComponent<RectTransform>();
    Label(creative, "Clears any clog in one push.<br>Now with a golden grip!", 48, {860, 150}, {0, -480},
          ColorFromHex(0xE6F0FF));

    // The top bar, clear of the status bar and the screen's corners: what the ad is, how long is left,
    // and the way out.
    RectTransform* badge = Box(root, "AdBadge", {0.0f, 1.0f}, {120, 70}, {110, -130}, ColorFromHex(0xFFD23F));
    Label(badge, "AD", 44, {110, 64}, {0, 0}, ColorFromHex(0x10161F))->outlineWidth = 0.0f;
    _countdown = Label(root, "", 54, {700, 90}, {0, 0});
    RectTransform* countdownRt = _countdown->GetComponent<RectTransform>();
    // The anchor moves to the top centre first; the position set next is an offset from it.
    countdownRt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    countdownRt->SetAnchoredPosition({0, -130});
    RectTransform* barBack =
        Box(root, "ProgressBack", {0.5f, 1.0f}, {984, 22}, {0, -215}, ColorFromHex(0x2A3444));
    RectTransform* bar =
        Box(barBack, "Progress", {0.5f, 0.5f}, {984, 22}, {0, 0}, ColorFromHex(0xFFD23F), "white");
    _progress = bar->gameObject().GetComponent<Image>();
    // Replaces the Simple type that Box chose for "white"; the fill amount needs the Filled type
    // to show as a growing bar.
    _progress->type = ImageType::Filled;
    _progress->fillMethod = FillMethod::Horizontal;
    _progress->SetFillAmount(0.0f);

    _closeRect = Box(root, "CloseButton", {1.0f, 1.0f}, {130, 130}, {-113, -130},
                     ColorFromHex(0xFFFFFF, 0.9f), "circle");
    Label(_closeRect, "X", 64, {120, 120}, {0, 0}, ColorFromHex(0x10161F))->outlineWidth = 0.0f;
    _close = _closeRect->gameObject().AddComponent<Button>();
    _close->onClick.Add([this] {
        if (_sdk)
            _sdk->Close();
    });

    // "Learn more": the one place a tap counts as a click on the ad.
    RectTransform* more = Box(root, "LearnMore", {0.5f, 0.0f}, {760, 170}, {0, 230}, ColorFromHex(0x2FBF71));
    Label(more, "LEARN MORE", 64, {720, 140}, {0, 0});
    _learnMore = more->gameObject().AddComponent<Button>();
    _learnMore->onClick.Add([this] {
        _toastLeft = 1.5f;
        if (_sdk)
            _sdk->Click();
    });
    _toast = Label(root, "Opening the sponsor's page...", 44, {900, 80}, {0, 0}, ColorFromHex(0xE6F0FF));
    RectTransform* toastRt = _toast->GetComponent<RectTransform>();
    toastRt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    toastRt->SetAnchoredPosition({0, 390});
    toastRt->SetHidden(true);
    // Read once per overlay: switching the debugger later does not change an ad already built.
    if (_sdk && _sdk->IsCreativeDebuggerEnabled())
        Label(root, "creative debugger: local network, placement " + _sdk->ShowingPlacement(), 32, {1000, 60},
              {0, -880}, ColorFromHex(0x9FB0C8));
    // Has to come last, since Update uses the label, bar, title, close button and toast without
    // null checks. It fills the empty countdown at once.
    Update();
}

void AdOverlayView::Update()
{
    if (!_sdk)
        return;
    const float total = _sdk->SecondsTotal();
    const float left = _sdk->SecondsLeft();
    // Rounded up, so 4.2 s left reads 5 and 0.3 s still reads 1; 0 appears only when no time is
    // left.
    const int second = static_cast<int>(std::ceil(left));
    const bool granted = _sdk->IsRewardGranted();
    // The text is rebuilt only on a change. The reward is compared separately because it can be
    // granted while the second stays the same, and the initial -1 makes the first call write the
    // label.
    if (second != _shownSecond || granted != _shownGranted) {
        _shownSecond = second;
        _shownGranted = granted;
        if (_sdk->IsShowingRewarded())
            _countdown->SetText(granted ? std::string("Reward earned!")
                                        : "Reward in " + std::to_string(second) + " s");
        else
            _countdown->SetText(second > 0 ? "Ad ends in " + std::to_string(second) + " s" : "Close the ad");
    }
    // With 8 s in total and 2 s left the bar is 0.75 full. A total of 0 gives a full bar instead
    // of a division by zero.
    _progress->SetFillAmount(total > 0.0f ? 1.0f - left / total : 1.0f);
    // Unscaled time keeps the pulses running when the game's time scale is 0.
    const float t = Time::unscaledTime();
    // The 2.1 rad step is about a third of a turn, so the icons swell one after another, each
    // between 0.88 and 1.12.
    for (int i = 0; i < 3; ++i)
        if (_icons[i])
            _icons[i]->SetVisualScale(1.0f + 0.12f * pmath::Sin(t * 4.0f + static_cast<float>(i) * 2.1f));
    _title->SetVisualScale(1.0f + 0.03f * pmath::Sin(t * 6.0f));
    // The close button is always there (leaving early forfeits the reward); once the countdown is over it
    // pulses to say that the reward is safe.
    _closeRect->SetVisualScale(left <= 0.0f ? 1.0f + 0.08f * pmath::Sin(t * 8.0f) : 0.85f);
    // A tap sets the timer back to 1.5 s rather than adding to it. The last step may end below
    // zero, which the hide test allows for.
    if (_toastLeft > 0.0f)
        _toastLeft -= Time::unscaledDeltaTime();
    _toast->GetComponent<RectTransform>()->SetHidden(_toastLeft <= 0.0f);
}

void AdOverlayView::OnDestroy()
{
    // If a newer overlay has already taken the pointer, the old one's destruction must not clear
    // it.
    if (gActive == this)
        gActive = nullptr;
}

} // namespace platform
