#include "platform/data/Localization.h"

#include "platform/data/DataReader.h"

#include <algorithm>
#include <cmath>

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

std::string Localization::Decimal(double value, int maxDecimals, int minDecimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    maxDecimals = std::clamp(maxDecimals, 0, 9);
    minDecimals = std::clamp(minDecimals, 0, maxDecimals);
    std::string out = fmt::format("{:.{}f}", value, maxDecimals);
    if (maxDecimals > 0) {
        const size_t point = out.find('.');
        size_t keep = out.size();
        while (keep > point + 1 + static_cast<size_t>(minDecimals) && out[keep - 1] == '0')
            --keep;
        if (keep == point + 1)
            keep = point; // no decimals left: no point either
        out.resize(keep);
    }
    if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1); // a negative that rounds to zero
    return out;
}

const std::string& Localization::CurrentLanguage()
{
    return Current().language;
}

void Localization::Clear()
{
    Current() = {};
    ++GenerationCounter();
}

} // namespace platform
