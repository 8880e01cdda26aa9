#pragma once

#include <QString>

// Where a searched keyword lies in a recipe name, found the way the cloud's search finds a
// recipe: regardless of case and of accents ("salmon" in "Salmón", "WINGS" in "Wings"), so the
// part a result card marks is the part that made it a result.
struct KORecipeNameMatch {
    qsizetype start = -1; // in the name as it is written; -1 when the keyword is not in it
    qsizetype length = 0;

    bool found() const { return start >= 0; }
    // The first occurrence of the keyword; an empty keyword is found nowhere.
    static KORecipeNameMatch first(const QString& name, const QString& keyword);
    // A text as the search compares it: decomposed, without its accents, case folded.
    static QString searchForm(const QString& text);
};
