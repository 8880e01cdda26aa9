#include "KOCollectionViewHeaderFloatingLayout.h"

#include <set>

QList<KOLayoutAttributes> KOCollectionViewHeaderFloatingLayout::layoutAttributesForElementsInRect(
    const QRectF& rect, const KOFlowLayoutSource& flow) const {
    QList<KOLayoutAttributes> all =
        flow.attributesInRect ? flow.attributesInRect(rect) : QList<KOLayoutAttributes>();
    if (m_floatingType == 0)
        return all;

    // Sections whose items show but whose header lies outside the rectangle still get their header.
    std::set<int> missing;
    for (const auto& a : all)
        if (!a.isSectionHeader)
            missing.insert(a.section);
    for (const auto& a : all)
        if (a.isSectionHeader)
            missing.erase(a.section);
    for (int s : missing)
        if (flow.headerAttributes)
            if (auto header = flow.headerAttributes(s))
                all.append(*header);

    for (auto& x : all) {
        if (!m_ignore.isEmpty() && m_ignore.contains(qMakePair(x.item, x.section)))
            continue;
        if (!x.isSectionHeader)
            continue;
        const int s = x.section;
        const int n = flow.numberOfItems ? flow.numberOfItems(s) : 0;
        const QRectF h = x.frame;
        QRectF first, last;
        if (n < 1) {
            first = last = QRectF(0, h.bottom() + flow.sectionInset.top(), 0, 0);
        } else {
            const auto f = flow.itemAttributes ? flow.itemAttributes(0, s) : std::nullopt;
            const auto l = flow.itemAttributes ? flow.itemAttributes(qMax(0, n - 1), s) : std::nullopt;
            first = f ? f->frame : QRectF();
            last = l ? l->frame : QRectF();
        }
        const double o = flow.contentOffsetY;
        if (m_floatingType == 1) {
            const double top = qMin(qMax(o, first.top() - h.height() - flow.sectionInset.top()),
                                    last.bottom() + flow.sectionInset.bottom() - h.height());
            x.frame.moveTop(top);
            x.zIndex = FloatingZIndex;
        } else if (m_floatingType == 2) {
            if (s == 0) {
                x.frame.moveTop(qMin(o, h.top()));
                x.zIndex = FloatingZIndex;
            }
        }
    }
    return all;
}
