/*
 * Fills a notice with the translated body text naming a file, shows it, and hides it again when
 * its button is clicked.
 */
#include "ui/SaveSetAsideNotice.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

void SaveSetAsideNotice::Initialize(std::string_view fileName)
{
    FP_ASSERT(body && okButton, "the save notice needs its body text and its button");
    if (body)
        body->SetText(platform::Localization::Format(platform::Localization::Translate(kBodyTerm), fileName));
    if (okButton)
        okButton->onClick.Add([this] { Close(); });
    gameObject().SetActive(true);
}

void SaveSetAsideNotice::Close()
{
    gameObject().SetActive(false);
}

bool SaveSetAsideNotice::IsShown() const
{
    // Also false while a parent is inactive, even if the notice itself is switched on.
    return gameObject().activeInHierarchy();
}

} // namespace game
