/*
 * Keeps one process-wide table of texts and a counter beside it. Load fills a separate table and
 * swaps it in only when the reader has no error, so a bad file leaves the current language in
 * place. Each swap or clear raises the counter, which TermText compares with its own copy to know
 * when to translate again.
 */
#include "platform/data/Localization.h"

#include "platform/data/DataReader.h"

namespace platform {

Localization::Table& Localization::Current()
{
    static Table table;
    return table;
}

uint64_t& Localization::GenerationCounter()
{
    static uint64_t generation = 0;
    return generation;
}

uint64_t Localization::Generation()
{
    return GenerationCounter();
}

bool Localization::Load(const DataReader& reader)
{
    Table loaded;
    const DataNode root = reader.Root();
    loaded.language = root.String("language", false);
    const DataNode terms = root.Object("terms");
    for (const std::string& key : terms.Keys())
        loaded.terms.emplace(key, terms.String(key));
    // Must come before the swap: getters return defaults on failure, so `loaded` may be incomplete
    // here.
    if (!reader.Ok())
        return false;
    Current() = std::move(loaded);
    ++GenerationCounter();
    return true;
}

bool Localization::LoadLanguage(std::string_view language, std::string& error)
{
    const std::string relative = "data/localisation/" + std::string(language) + ".json";
    DataReader reader = DataReader::FromFile(AssetPath(relative), "assets/" + relative);
    // Load runs only on a parsed document; either failure leaves its message in the reader.
    if (!reader.Ok() || !Load(reader)) {
        error = reader.Error();
        return false;
    }
    return true;
}

std::string Localization::Translate(std::string_view term)
{
    const Table& t = Current();
    auto it = t.terms.find(term);
    return it == t.terms.end() ? std::string(term) : it->second;
}

bool Localization::Has(std::string_view term)
{
    return Current().terms.find(term) != Current().terms.end();
}

const std::string& Localization::CurrentLanguage()
{
    return Current().language;
}

void Localization::Clear()
{
    Current() = {};
    // Raised, not reset, so a TermText filled before the clear sees a different number.
    ++GenerationCounter();
}

} // namespace platform
