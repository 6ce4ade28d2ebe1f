/*
 * Polls the level and the localisation generation every frame and rewrites the label when either
 * differs from what it last showed.
 */
#include "ui/LevelLabel.h"

#include "flow/LevelGenerator.h"
#include "platform/ui/Text.h"

namespace game {

void LevelLabel::Update()
{
    const int level = LevelGenerator::instance ? LevelGenerator::instance->CurLevel() + 1 : 1;
    const uint64_t language = platform::Localization::Generation();
    if (!text || (level == _shown && language == _language))
        return;
    _shown = level;
    _language = language;
    text->SetText(_pattern.Format(level));
}

} // namespace game
