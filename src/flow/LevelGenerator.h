#pragma once
// The level track: part templates instantiated end to end along +z (first in order, later in shuffled
// batches), the saved level counter, and building props along the sides.

#include "session/GameState.h"

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <optional>
#include <string_view>
#include <vector>

namespace platform {
struct Template;
class GameObject;
class Transform;
} // namespace platform

namespace game {

class LevelPart;

/// Builds and advances the level track; one per scene, reached as `instance` after Initialize.
class LevelGenerator final : public platform::Component {
public:
    /// 1 once the level counter has passed the first run through the templates (analytics); 0 at start-up.
    int IsRandom = 0;
    /// The generator of the running scene; set by Initialize, cleared on destruction.
    static LevelGenerator* instance;

    std::vector<const platform::Template*> levelParts;         ///< [Limit: >= 3] part templates, fixed order
    std::vector<const platform::Template*> leftBuildingParts;  ///< props for the left side (pooled)
    std::vector<const platform::Template*> rightBuildingParts; ///< props for the right side (pooled)
    platform::Transform* buildingsHolder = nullptr;            ///< parent of spawned props
    /// Side props of one more look a part can have.
    struct BuildingParts {
        std::vector<const platform::Template*> left, right;
    };
    /// Entry t - 1 lines the parts whose LevelPart::theme is t; theme 0, and a theme with no entry here,
    /// get leftBuildingParts and rightBuildingParts.
    std::vector<BuildingParts> themedBuildingParts;

    static constexpr std::string_view KEY_SAVE_LEVEL = "CurrLevelLocation";
    static constexpr std::string_view KEY_SAVE_LAST_INDEX = "LastIndexLocation";
    /// The highest level counter a save may hold: far beyond any real play (years of it), far enough
    /// below the 32-bit limit that counting on (and the level numbers derived from it) never overflows.
    static constexpr int kMaxLevelCounter = 1000000000;

    /// Loads the saved progress, builds the first batch and subscribes to the game state.
    void Initialize();
    int CurLevel() const { return _currLevel; }                                 ///< zero-based level counter
    int TotalCountLevel() const { return static_cast<int>(levelParts.size()); } ///< number of templates
    /// The `Index` of the current part.
    int GetIndexCurLevel() const;
    /// True when every spawn point of the current part has spawned.
    bool CurrPartIsEmpty() const;
    /// (current part's local z, that + its Length) [Units: m].
    platform::Vector2 CameraClamp() const;
    /// Opens the current part's door.
    void CompletePart();
    /// Ends the level, closes the door behind the player, advances and saves the counter, grows the track.
    void GoNextPart();

    /// The current part (entry `CurrPartId` of the track), or null before Initialize.
    LevelPart* CurrentPart() const;
    /// The track, in order; entries far behind the player have been released and those far ahead are
    /// not built yet (null).
    const std::vector<LevelPart*>& Parts() const { return _levelParts; }
    /// The `Index` of every track entry, built or not.
    const std::vector<int>& TrackIndices() const { return _trackIndex; }
    /// Parts built ahead of the current one: enough to fill the view down the road.
    static constexpr int kPartsAhead = 4;
    int CurrPartId() const { return _currPartId; }
    int LastIndexLocation() const { return _lastIndexLocation; }
    const std::vector<platform::GameObject*>& SpawnedBuildings() const { return _spawnedBuildings; }

protected:
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    void GameStateChanged(GameState state);
    int FindLastIndex() const;
    void Generate();
    /// Draws the building pairs (left, right per 10 m) of a part this long and of this theme; appends their
    /// templates to `out`.
    void GenerateBuildings(float length, int theme, std::vector<const platform::Template*>& out);
    void SpawnBuildings(float start, const std::vector<const platform::Template*>& buildings);
    void ReleasePartsBehind();
    /// Builds the planned entries up to kPartsAhead past the current part.
    void BuildPartsAhead();
    void BuildEntry(size_t entry);

    std::vector<LevelPart*> _levelParts;
    std::vector<int> _trackIndex; ///< the `Index` of each track entry, kept when the entry is released
    /// What an entry not built yet will be: its template, its z, and its buildings' templates (left, right
    /// per 10 m), all drawn when its batch was planned so the random sequence is the same either way.
    struct PlannedPart {
        const platform::Template* part = nullptr;
        float z = 0.0f;
        std::vector<const platform::Template*> buildings;
        bool built = false;
    };
    std::vector<PlannedPart> _planned;
    std::vector<std::optional<float>> _templateLengths; ///< per template: its parts' length, once built
    std::vector<int> _templateThemes;                   ///< per template: its parts' theme, once built
    int _currPartId = 0;
    int _currLevel = 0;
    int _indexInCurrPart = 0;
    int _lastIndexLocation = -1;
    float _currPartLength = 5.1f; ///< [Units: m] z of the next part
    std::vector<int> _rndIndexs;
    std::vector<platform::GameObject*> _spawnedBuildings;
    std::vector<platform::GameObject*> _releasedPickups;  ///< scratch list of ReleasePartsBehind
    std::vector<std::optional<int>> _templateIndexValues; ///< per template: its parts' index, once built
    bool _subscribed = false;
};

} // namespace game
