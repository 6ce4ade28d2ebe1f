/*
 * Offers the settings table of a SaveDatabase as an engine service, plus static functions that
 * look the service up. Settings forwards each call to the database with the table fixed.
 * StoredSettings finds the running engine's Settings anew on each call and falls back to defaults
 * or does nothing when there is none, so the service has to be installed before the first use.
 */
#include "platform/save/Settings.h"

#include "platform/core/Assert.h"

namespace platform {

Settings::Settings(std::shared_ptr<SaveDatabase> database) : _db(std::move(database))
{
    FP_ASSERT(_db != nullptr, "Settings needs an open database");
}

int Settings::GetInt(std::string_view key, int defaultValue) const
{
    return _db->GetInt(SaveTable::Settings, key, defaultValue);
}

void Settings::SetInt(std::string_view key, int value)
{
    _db->SetInt(SaveTable::Settings, key, value);
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const
{
    return _db->GetText(SaveTable::Settings, key, defaultValue);
}

void Settings::SetString(std::string_view key, std::string_view value)
{
    _db->SetText(SaveTable::Settings, key, value);
}
bool Settings::HasKey(std::string_view key) const
{
    return _db->HasKey(SaveTable::Settings, key);
}
void Settings::DeleteKey(std::string_view key)
{
    _db->DeleteKey(SaveTable::Settings, key);
}
bool Settings::Sync()
{
    return _db->Sync();
}

void Settings::SetCommitObserver(SaveCommitObserver observer)
{
    // Passed on as empty. Wrapped in the lambda below, an empty observer would look like a set one
    // and removal would not work.
    if (!observer) {
        _db->SetCommitObserver(SaveTable::Settings, {});
        return;
    }
    // Commits only: the call before each write is for the save store's trace.
    _db->SetCommitObserver(SaveTable::Settings, [fn = std::move(observer)](const SaveCommit& c) {
        if (c.committed)
            fn(c);
    });
}

// ---- front door ------------------------------------------------------------------------------------

Settings* StoredSettings::Current()
{
    // A missing engine and a missing service are treated alike: both give null.
    Engine* e = Engine::Current();
    Settings* s = e ? e->GetService<Settings>() : nullptr;
    FP_ASSERT(s != nullptr, "the stored settings are used before InstallSaveServices");
    if (!s) {
        // Limits the log to one message per run, as every access without a service comes through
        // here.
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Error(
                "save: no stored settings are installed; reads return their defaults and writes are dropped");
        }
    }
    return s;
}

int StoredSettings::GetInt(std::string_view key, int defaultValue)
{
    Settings* s = Current();
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}

void StoredSettings::SetInt(std::string_view key, int value)
{
    if (Settings* s = Current())
        s->SetInt(key, value);
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue)
{
    Settings* s = Current();
    return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}

void StoredSettings::SetString(std::string_view key, std::string_view value)
{
    if (Settings* s = Current())
        s->SetString(key, value);
}

bool StoredSettings::HasKey(std::string_view key)
{
    Settings* s = Current();
    // Without a service every key counts as absent, in line with the defaults that the getters
    // return.
    return s && s->HasKey(key);
}

void StoredSettings::DeleteKey(std::string_view key)
{
    if (Settings* s = Current())
        s->DeleteKey(key);
}

bool StoredSettings::Sync()
{
    Settings* s = Current();
    // Reports false without a service, since nothing was synced.
    return s && s->Sync();
}

} // namespace platform
