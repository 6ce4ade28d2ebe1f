#pragma once
// Connects the floating messages that wait for a game event to the game's event bus.

namespace game {

/// Plugs the event bus in as the waiting messages' event source (once per run; idempotent).
void ConnectMessagesToEventBus();

} // namespace game
