#include "ui/LevelLabel.h"

#include "flow/LevelGenerator.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace game {

void LevelLabel::Update()
{
    const int level = LevelGenerator::instance ? LevelGenerator::instance->CurLevel() + 1 : 1;
    if (!text || level == _shown)
        return;
    _shown = level;
    text->SetText(fmt::format("LEVEL {}", level));
}

} // namespace game
