/*
 * Lays a hidden child widget over a page on demand and keeps one spinner in it until stopped.
 */
#include "widgets/KOLoadingCover.h"

#include "widgets/KPTipsUtil.h"

KOLoadingCover::KOLoadingCover(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingCover"));
    hide();
}

void KOLoadingCover::start() {
    raise();
    show();
    // A repeated start only lifts the cover above newer siblings.
    if (m_loading)
        return;
    m_loading = true;
    KPTipsUtil::showHUDWithMessage(QString(), this);
}

void KOLoadingCover::stop() {
    if (!m_loading)
        return;
    m_loading = false;
    KPTipsUtil::hideHUDWithView(this);
    hide();
}
