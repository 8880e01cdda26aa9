#include "recipes/KORecipeNameMatch.h"

#include <QList>

QString KORecipeNameMatch::searchForm(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            bare.append(ch);
    return bare.toCaseFolded();
}

KORecipeNameMatch KORecipeNameMatch::first(const QString& name, const QString& keyword) {
    const QString key = searchForm(keyword);
    if (key.isEmpty())
        return {};
    // The name's search form, with the place in the name each of its letters comes from.
    QString folded;
    QList<qsizetype> origin;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype width = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        for (const QChar ch : searchForm(name.mid(i, width))) {
            folded.append(ch);
            origin.append(i);
        }
        i += width;
    }
    const qsizetype at = folded.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = origin.at(at);
    qsizetype end = origin.at(at + key.size() - 1) + 1;
    if (end < name.size() && name.at(end - 1).isHighSurrogate())
        ++end;
    // Accents written as marks of their own belong to the letter before them.
    while (end < name.size() && name.at(end).category() == QChar::Mark_NonSpacing)
        ++end;
    return {start, end - start};
}
