#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The cloud's small recipe book: a dozen recipes with pictures, settings (weight, doneness), one
// programme per combination, ingredients, tools and steps, in the shape the app reads. Picture
// addresses start with "{server}" (the cloud puts its own address there).
namespace TBCloudRecipes {

// Every recipe's full package ("data" of the detail answer), in list order, in the given language
// (a request's "lang"; Chinese for any language the cloud does not serve).
const nlohmann::json& all(const std::string& lang);
// The list item of a package (what the paged list answers per recipe).
nlohmann::json listItem(const nlohmann::json& package);
// Whether a recipe's name holds the searched text, whatever the case and the accents of either
// (an empty search holds every name).
bool nameMatches(const std::string& name, const std::string& search);

} // namespace TBCloudRecipes
