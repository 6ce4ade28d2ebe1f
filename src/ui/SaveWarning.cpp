/*
 * Compares the save store's last write result with the remembered state each frame and announces
 * only the changes, through the canvas or, without one, the log.
 */
#include "ui/SaveWarning.h"

#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"
#include "ui/CanvasController.h"

namespace game {

namespace {
void Show(std::string_view term)
{
    const std::string text = platform::Localization::Translate(term);
    CanvasController* canvas =
        GameController::instance ? GameController::instance->canvasController : nullptr;
    if (canvas)
        canvas->ShowMessage(text, "");
    else
        platform::Log::Warning("{}", text);
}
} // namespace

void SaveWarning::Update()
{
    platform::SaveStore* store = platform::Saves::Current();
    const bool failing = store && store->LastWriteFailed();
    if (failing == _failing)
        return;
    // Stored before the message goes out, so a failure lasting many frames is announced once. A
    // missing store counts as not failing.
    _failing = failing;
    Show(failing ? kFailingTerm : kRecoveredTerm);
}

} // namespace game
