/*
 * Turns the layout data into shared animation objects and a list of panels per screen, and checks
 * it against the panels the screens have. Animations are read first, because the panels refer to
 * them by name and receive a shared pointer to the matching entry. Errors are recorded on the
 * reader rather than returned, so loops and follow-up checks test its state to stop early and keep
 * one mistake from causing further reports. After a successful load, each screen appears exactly
 * once with exactly its own panels.
 */
#include "content/LayoutData.h"

#include "content/Screens.h"
#include "platform/data/DataReader.h"

#include <fmt/format.h>

#include <utility>

namespace game {

using namespace platform;

namespace {

// The screens that data may name and must supply. A new screen has to be added here and in
// LayoutTypeName, or its name will be rejected. None is left out, so the text "None" does not
// parse.
constexpr LayoutType kScreens[] = {LayoutType::BoxOpen, LayoutType::Gameplay, LayoutType::Menu,
                                   LayoutType::Inventory};

// Compares against LayoutTypeName, so reading and printing share one spelling. `out` is left
// untouched when nothing matches.
bool ParseLayoutType(const std::string& s, LayoutType& out)
{
    for (LayoutType t : kScreens)
        if (s == LayoutTypeName(t)) {
            out = t;
            return true;
        }
    return false;
}

// Picks the concrete class from the "class" text and fills its own fields before storing it as the
// base type. An unknown class records an error and gives null.
std::shared_ptr<const LayoutAnimation> ReadAnimation(const DataNode& n)
{
    const std::string cls = n.String("class");
    const bool endThanKill = n.BoolOr("endThanKill", false);
    std::shared_ptr<LayoutAnimation> anim;
    if (cls == "LayoutAnimationDefaultShow") {
        auto a = std::make_shared<LayoutAnimationDefaultShow>();
        a->duration = n.Float("duration", 0.0f, 10.0f);
        a->inputWhileShowing = n.BoolOr("inputWhileShowing", false);
        anim = a;
    } else if (cls == "LayoutAnimationDefaultHide") {
        auto a = std::make_shared<LayoutAnimationDefaultHide>();
        a->duration = n.Float("duration", 0.0f, 10.0f);
        anim = a;
    } else if (cls == "LayoutAnimationMoveShow") {
        auto a = std::make_shared<LayoutAnimationMoveShow>();
        a->duration = n.Float("duration", 0.0f, 10.0f);
        DataNode offset = n.Array("offset", 3);
        if (offset.Size() != 3)
            n.Fail("offset", fmt::format("expected 3 numbers (x, y, z), got {}", offset.Size()));
        // Recording an error does not leave the function, so the second bound keeps a short array
        // from being read past its end: with two numbers, only x and y are set and the load still
        // fails.
        for (size_t i = 0; i < 3 && i < offset.Size(); ++i)
            a->offset[static_cast<int>(i)] = offset.At(i).AsFloat(-4000.0f, 4000.0f);
        anim = a;
    } else {
        n.Fail("class", fmt::format("expected LayoutAnimationDefaultShow, LayoutAnimationDefaultHide or "
                                    "LayoutAnimationMoveShow, got \"{}\"",
                                    cls));
        return nullptr;
    }
    anim->endThanKill = endThanKill;
    return anim;
}

} // namespace

const char* LayoutTypeName(LayoutType type)
{
    switch (type) {
    case LayoutType::BoxOpen:
        return "BoxOpen";
    case LayoutType::Gameplay:
        return "Gameplay";
    case LayoutType::Menu:
        return "Menu";
    case LayoutType::Inventory:
        return "Inventory";
    case LayoutType::None:
        break;
    }
    return "None";
}

// The result points into `layouts`, so it stays valid only until that vector grows or is replaced.
const LayoutData* LayoutsData::Find(LayoutType type) const
{
    for (const LayoutData& l : layouts)
        if (l.layoutType == type)
            return &l;
    return nullptr;
}

bool LoadLayoutData(const DataReader& reader, LayoutsData& out)
{
    // Drops earlier content first. After a failure `out` may hold part of the data, so callers
    // must check the result before using it.
    out = {};
    DataNode root = reader.Root();
    std::vector<std::pair<std::string, std::shared_ptr<const LayoutAnimation>>> animations;
    DataNode anims = root.Array("animations", 1);
    for (size_t i = 0; i < anims.Size() && reader.Ok(); ++i) {
        DataNode a = anims.At(i);
        std::string name = a.String("name", false);
        for (const auto& [known, _] : animations)
            if (known == name)
                a.Fail("name", fmt::format("expected a name not used before, got \"{}\" again", name));
        auto anim = ReadAnimation(a);
        animations.emplace_back(std::move(name), std::move(anim));
    }
    // Returns the same shared animation for each panel that names it. The missing-name error is
    // raised only while the reader is still good, because a failed read of the key would also end
    // up here.
    auto animationNamed = [&](const DataNode& n, const char* key) -> std::shared_ptr<const LayoutAnimation> {
        const std::string name = n.String(key, false);
        for (const auto& [known, anim] : animations)
            if (known == name)
                return anim;
        if (reader.Ok())
            n.Fail(key, fmt::format("expected the name of an entry of /animations, got \"{}\"", name));
        return nullptr;
    };

    const std::string def = root.String("defaultLayout");
    if (reader.Ok() && !ParseLayoutType(def, out.defaultLayout))
        root.Fail("defaultLayout",
                  fmt::format("expected BoxOpen, Gameplay, Menu or Inventory, got \"{}\"", def));

    DataNode layouts = root.Array("layouts", 1);
    for (size_t i = 0; i < layouts.Size() && reader.Ok(); ++i) {
        DataNode l = layouts.At(i);
        LayoutData data;
        const std::string type = l.String("layoutType");
        if (!ParseLayoutType(type, data.layoutType)) {
            l.Fail("layoutType",
                   fmt::format("expected BoxOpen, Gameplay, Menu or Inventory, got \"{}\"", type));
            break;
        }
        // The current screen is appended at the end of the loop body, so a hit here means an
        // earlier entry already used this type.
        if (out.Find(data.layoutType)) {
            l.Fail("layoutType", fmt::format("expected each screen once, got \"{}\" again", type));
            break;
        }
        DataNode parts = l.Array("parts");
        for (size_t j = 0; j < parts.Size() && reader.Ok(); ++j) {
            DataNode p = parts.At(j);
            LayoutPartData part;
            part.panel = p.String("panel", false);
            // Needs the screen type parsed above, since the allowed panels differ by screen.
            if (reader.Ok() && !IsScreenPanel(data.layoutType, part.panel)) {
                p.Fail("panel", fmt::format("expected one of the panels of the {} screen ({}), got \"{}\"",
                                            type, ScreenPanelList(data.layoutType), part.panel));
                break;
            }
            for (const LayoutPartData& seen : data.parts)
                if (seen.panel == part.panel)
                    p.Fail("panel", fmt::format("expected each panel once, got \"{}\" again", part.panel));
            part.showAnimation = animationNamed(p, "show");
            part.hideAnimation = animationNamed(p, "hide");
            data.parts.push_back(std::move(part));
        }
        // A panel left out would never be hidden: it would show on every screen.
        for (std::string_view panel : ScreenPanels(data.layoutType)) {
            // Unknown and repeated panels were refused above, so this search for missing ones
            // completes the match between the parts and the screen's panels.
            bool found = false;
            for (const LayoutPartData& part : data.parts)
                found = found || part.panel == panel;
            if (!found && reader.Ok())
                l.Fail("parts", fmt::format("expected a part for the panel \"{}\"", panel));
        }
        out.layouts.push_back(std::move(data));
    }
    // Repeats were refused in the loop, so passing this check means one layout for each of the
    // four screens.
    for (LayoutType t : kScreens)
        if (reader.Ok() && !out.Find(t))
            root.Fail("layouts", fmt::format("expected a layout for the screen \"{}\"", LayoutTypeName(t)));
    return reader.Ok();
}

} // namespace game
