/*
 * Loads and saves integers for the game by passing each call to a shared SaveDatabase, always
 * under the SaveStore table. Static calls on Saves look up the current engine's store through
 * Current() and fall back to a neutral result when there is none. The store tied to an engine also
 * runs an end-of-frame hook that drives the writer thread. InstallSaveServices has to run first:
 * it opens the database and gives the same one to both the SaveStore and Settings services.
 */
#include "platform/save/SaveStore.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/save/Settings.h"

#include <algorithm>

namespace platform {

SaveStore::SaveStore(std::shared_ptr<SaveDatabase> database, Engine* engine, std::string setAsidePath)
    : _db(std::move(database)), _setAsidePath(std::move(setAsidePath)), _engine(engine)
{
    FP_ASSERT(_db != nullptr, "SaveStore needs an open database");
    if (_engine) {
        // The frame's saves reach the writer together at the end of the frame: one wake-up per frame.
        _db->DeferWriterWake(true);
        // Start from the real focus state, so an engine that starts unfocused does not count its
        // first frame as a focus loss.
        _hadFocus = _engine->HasFocus();
        _hook = _engine->AddHook(Phase::EndOfFrame, [this] {
            _db->PollReports();
            // Losing focus may be the last chance before the app is stopped in the background: make what
            // is saved survive a power loss, without waiting for it here.
            const bool focus = _engine->HasFocus();
            // Only the change from focused to unfocused asks for a sync; frames that stay
            // unfocused ask for nothing more.
            if (_hadFocus && !focus)
                _db->RequestSync();
            _hadFocus = focus;
            _db->WakeWriter();
        });
    }
}

SaveStore::~SaveStore()
{
    // The hook captures `this`, so it must go before the store does. Deferral ends with it, since
    // no end-of-frame call is left to wake the writer for others sharing the database.
    if (_engine) {
        _engine->RemoveHook(_hook);
        _db->DeferWriterWake(false);
    }
}

int SaveStore::LoadInt(std::string_view key, int defaultValue) const
{
    return _db->GetInt(SaveTable::SaveStore, key, defaultValue);
}

int SaveStore::LoadIntInRange(std::string_view key, int defaultValue, int lo, int hi) const
{
    FP_ASSERT(lo <= hi, "LoadIntInRange needs lo <= hi");
    // The default passes through the same range check: an absent key with default 0 and range
    // 1..10 returns 1, with the warning.
    const int value = LoadInt(key, defaultValue);
    if (value >= lo && value <= hi)
        return value;
    const int nearest = value < lo ? lo : hi;
    Log::Warning("save: '{}' = {} lies outside {}..{}; using {}", key, value, lo, hi, nearest);
    return nearest;
}

void SaveStore::SaveInt(std::string_view key, int value)
{
    _db->SetInt(SaveTable::SaveStore, key, value);
}
bool SaveStore::HasKey(std::string_view key) const
{
    return _db->HasKey(SaveTable::SaveStore, key);
}
void SaveStore::DeleteKey(std::string_view key)
{
    _db->DeleteKey(SaveTable::SaveStore, key);
}
bool SaveStore::Sync()
{
    return _db->Sync();
}
void SaveStore::RequestSync()
{
    _db->RequestSync();
}
bool SaveStore::LastWriteFailed() const
{
    return _db->LastWriteFailed();
}
std::string SaveStore::TakeSetAsidePath()
{
    // A separate flag marks the path as taken, so SetAsidePath() keeps returning it afterwards.
    if (_setAsideTaken)
        return {};
    _setAsideTaken = true;
    return _setAsidePath;
}

void SaveStore::SetCommitObserver(std::function<void(std::string_view key, int64_t value)> observer)
{
    // An empty observer is passed on as empty. Wrapped in the lambda below it would look set, and
    // calling it would throw std::bad_function_call.
    if (!observer) {
        _db->SetCommitObserver(SaveTable::SaveStore, {});
        return;
    }
    _db->SetCommitObserver(SaveTable::SaveStore, [fn = std::move(observer)](const SaveCommit& c) {
        if (c.kind == SaveCommit::Kind::Int && c.committed)
            fn(c.key, c.intValue);
    });
}

void SaveStore::SetWriteObserver(
    std::function<void(std::string_view key, int64_t value, bool committed)> observer)
{
    if (!observer) {
        _db->SetCommitObserver(SaveTable::SaveStore, {});
        return;
    }
    // Uses the same slot as SetCommitObserver, so whichever was set last is the one called. Text
    // values and deletions are filtered out.
    _db->SetCommitObserver(SaveTable::SaveStore, [fn = std::move(observer)](const SaveCommit& c) {
        if (c.kind == SaveCommit::Kind::Int)
            fn(c.key, c.intValue, c.committed);
    });
}

SaveOpenResult InstallSaveServices(Engine& engine, const std::string& dataDir, const SaveDatabaseDef& def)
{
    SaveOpenResult result = SaveDatabase::Open(dataDir, def);
    if (result.database)
        InstallSaveServices(engine, result.database, result.setAsidePath);
    return result;
}

void InstallSaveServices(Engine& engine, std::shared_ptr<SaveDatabase> database, std::string setAsidePath)
{
    FP_ASSERT(engine.GetService<SaveStore>() == nullptr, "the save services are installed once per engine");
    // The first service gets a copy of the pointer and the second takes the original; moving it
    // here would leave Settings with null.
    engine.AddService(std::make_unique<SaveStore>(database, &engine, std::move(setAsidePath)));
    engine.AddService(std::make_unique<Settings>(std::move(database)));
}

// ---- front door ------------------------------------------------------------------------------------

SaveStore* Saves::Current()
{
    Engine* e = Engine::Current();
    SaveStore* s = e ? e->GetService<SaveStore>() : nullptr;
    FP_ASSERT(s != nullptr, "the save store is used before InstallSaveServices");
    if (!s) {
        // Reported once per process, however many calls arrive without a store.
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Error("save: no save store is installed; loads return their defaults and saves are dropped");
        }
    }
    return s;
}

int Saves::LoadInt(std::string_view key, int defaultValue)
{
    SaveStore* s = Current();
    return s ? s->LoadInt(key, defaultValue) : defaultValue;
}

int Saves::LoadIntInRange(std::string_view key, int defaultValue, int lo, int hi)
{
    SaveStore* s = Current();
    // Clamping keeps the range promise without a store too: default 0 in 1..10 gives 1, as
    // SaveStore would. `lo` must not exceed `hi`, which std::clamp requires.
    return s ? s->LoadIntInRange(key, defaultValue, lo, hi) : std::clamp(defaultValue, lo, hi);
}

void Saves::SaveInt(std::string_view key, int value)
{
    if (SaveStore* s = Current())
        s->SaveInt(key, value);
}

bool Saves::HasKey(std::string_view key)
{
    SaveStore* s = Current();
    return s && s->HasKey(key);
}

void Saves::DeleteKey(std::string_view key)
{
    if (SaveStore* s = Current())
        s->DeleteKey(key);
}

bool Saves::Sync()
{
    SaveStore* s = Current();
    // With no store this is false, the same answer as a failed sync.
    return s && s->Sync();
}

void Saves::RequestSync()
{
    if (SaveStore* s = Current())
        s->RequestSync();
}

bool Saves::LastWriteFailed()
{
    SaveStore* s = Current();
    return s && s->LastWriteFailed();
}

std::string Saves::TakeSetAsidePath()
{
    SaveStore* s = Current();
    return s ? s->TakeSetAsidePath() : std::string();
}

} // namespace platform
