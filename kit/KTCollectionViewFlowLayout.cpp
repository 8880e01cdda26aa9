/*
 * Computes the frames of headers, items and footers by breaking each section's items into lines
 * and stacking sections along the scrolling direction. prepareLayout() does all the measuring and
 * stores the rectangles; the query methods only read them, so it must run again whenever counts,
 * sizes or the viewport change. Delegate answers take precedence over the layout's own settings,
 * section by section.
 */
#include "KTCollectionViewFlowLayout.h"

#include "KTCollectionView.h"

namespace {
// The flow is computed for vertical scrolling; sideways scrolling swaps the axes in and out.
QRectF swapAxes(const QRectF& r) {
    // Swapping twice gives the original back, so the same function serves both directions: (10,
    // 20, 50 x 30) becomes (20, 10, 30 x 50).
    return QRectF(r.y(), r.x(), r.height(), r.width());
}
QSizeF swapAxes(const QSizeF& s) {
    return QSizeF(s.height(), s.width());
}
// QMarginsF takes left, top, right, bottom, so the real left inset becomes the top one, which is
// the leading side along the scrolling direction.
QMarginsF swapAxes(const QMarginsF& m) {
    return QMarginsF(m.top(), m.left(), m.bottom(), m.right());
}
} // namespace

// Answers from the last prepared layout; a section that it does not hold gets the layout's own
// inset.
QMarginsF KTCollectionViewFlowLayout::insetForSection(int section) const {
    if (section >= 0 && section < int(m_sections.size()))
        return m_sections[size_t(section)].inset;
    return m_sectionInset;
}

// Asks the delegate for the size of every item, not just those in sight, because each frame
// depends on the lines before it.
void KTCollectionViewFlowLayout::prepareLayout() {
    m_sections.clear();
    KTCollectionView* cv = collectionView();
    if (!cv)
        return;
    // The cast goes sideways between two unrelated interfaces of one object. It gives null when
    // there is no delegate or it lacks the flow interface, and then the layout's own settings
    // apply.
    auto* flow = dynamic_cast<KTCollectionViewDelegateFlowLayout*>(cv->delegate());
    const bool sideways = m_direction == ScrollDirectionHorizontal;
    const QSize viewport = cv->viewport()->size();
    const double across = sideways ? viewport.height() : viewport.width();
    const int sections = cv->numberOfSections();
    m_sections.resize(size_t(sections));
    double y = 0;
    for (int s = 0; s < sections; ++s) {
        Section& sec = m_sections[size_t(s)];
        std::optional<QMarginsF> inset = flow ? flow->insetForSection(cv, s) : std::nullopt;
        sec.inset = inset ? *inset : m_sectionInset;
        const QMarginsF in = sideways ? swapAxes(sec.inset) : sec.inset;
        double lineSpacing = flow ? flow->minimumLineSpacingForSection(cv, s) : -1;
        // Zero is a real answer meaning no spacing; only a negative value falls back.
        if (lineSpacing < 0)
            lineSpacing = m_lineSpacing;
        double interSpacing = flow ? flow->minimumInteritemSpacingForSection(cv, s) : -1;
        if (interSpacing < 0)
            interSpacing = m_interitemSpacing;
        QSizeF header = flow ? flow->referenceSizeForHeader(cv, s) : QSizeF(-1, -1);
        // One negative side discards the whole size, while 0 x 0 is kept and means no header.
        if (header.width() < 0 || header.height() < 0)
            header = m_headerSize;
        QSizeF footer = flow ? flow->referenceSizeForFooter(cv, s) : QSizeF(-1, -1);
        if (footer.width() < 0 || footer.height() < 0)
            footer = m_footerSize;
        // Only the length along the scrolling direction counts; the other side is replaced by the
        // full viewport extent.
        const double headerLength = sideways ? header.width() : header.height();
        const double footerLength = sideways ? footer.width() : footer.height();

        const double sectionTop = y;
        sec.header = headerLength > 0 ? QRectF(0, y, across, headerLength) : QRectF();
        y += headerLength + in.top();

        const int count = cv->numberOfItems(s);
        // A negative count converted to size_t would become a huge size, hence the lower bound of
        // 0.
        std::vector<QSizeF> sizes(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            QSizeF size = flow ? flow->sizeForItem(cv, KTIndexPath::forItem(i, s)) : QSizeF();
            // A default QSizeF is -1 x -1 and so invalid; 0 x 0 is valid and is kept.
            if (!size.isValid())
                size = m_itemSize;
            sizes[size_t(i)] = sideways ? swapAxes(size) : size;
        }
        sec.items.resize(sizes.size());
        const double available = std::max(0.0, across - in.left() - in.right());
        int i = 0;
        bool firstLine = true;
        while (i < count) {
            // Fill one line.
            int end = i;
            double used = 0;
            while (end < count) {
                const double w = sizes[size_t(end)].width();
                const double next = used + (end > i ? interSpacing : 0) + w;
                // The first item is taken whatever its width, so an item wider than the line gets
                // a line of its own and the outer loop always advances. The 0.001 absorbs
                // rounding. With 320 available, items of 100 and spacing 10, used grows 100, 210,
                // 320, and a fourth item would need 430 and moves on.
                if (end > i && next > available + 0.001)
                    break;
                used = next;
                ++end;
            }
            const int n = end - i;
            const bool lastLine = end >= count;
            double lineHeight = 0, widths = 0;
            for (int k = i; k < end; ++k) {
                lineHeight = std::max(lineHeight, sizes[size_t(k)].height());
                widths += sizes[size_t(k)].width();
            }
            if (!firstLine)
                y += lineSpacing;
            // With 300 available, three items of 90 and spacing 10, the gap grows to (300 - 270) /
            // 2 = 15 and the last item ends exactly at the edge. The section's last line keeps the
            // plain spacing even when full, so its items do not spread out, and n > 1 avoids
            // dividing by zero.
            const double gap = (n > 1 && !lastLine) ? (available - widths) / (n - 1) : interSpacing;
            double x = in.left();
            for (int k = i; k < end; ++k) {
                const QSizeF sz = sizes[size_t(k)];
                sec.items[size_t(k)] = QRectF(x, y + (lineHeight - sz.height()) / 2, sz.width(), sz.height());
                x += sz.width() + gap;
            }
            y += lineHeight;
            firstLine = false;
            i = end;
        }
        y += in.bottom();
        sec.footer = footerLength > 0 ? QRectF(0, y, across, footerLength) : QRectF();
        y += footerLength;
        sec.bounds = QRectF(0, sectionTop, across, y - sectionTop);
        // Turns the finished rectangles back to real coordinates. sec.inset was stored unswapped
        // and must not be turned here.
        if (sideways) {
            sec.header = swapAxes(sec.header);
            sec.footer = swapAxes(sec.footer);
            sec.bounds = swapAxes(sec.bounds);
            for (QRectF& r : sec.items)
                r = swapAxes(r);
        }
    }
    m_contentSize = sideways ? QSizeF(y, across) : QSizeF(across, y);
}

QList<KTCollectionViewLayoutAttributes>
KTCollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    QList<KTCollectionViewLayoutAttributes> out;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[size_t(s)];
        // QRectF::intersects() is false for a rectangle without width or height, so a section with
        // empty bounds is admitted by its corner instead. Its elements are still tested one by one
        // below.
        if (!sec.bounds.intersects(rect) && !(sec.bounds.isEmpty() && rect.contains(sec.bounds.topLeft())))
            continue;
        // The optional can be dereferenced because the lookup fails only for an empty frame or a
        // section out of range, and both are ruled out here.
        if (!sec.header.isEmpty() && sec.header.intersects(rect))
            out.append(
                *layoutAttributesForSupplementaryView(KTCollectionView::ElementKindSectionHeader, {s, 0}));
        // Mind the argument order: forItem() takes the item first, while the braces used for
        // headers and footers give the section first.
        for (int i = 0; i < int(sec.items.size()); ++i)
            if (sec.items[size_t(i)].intersects(rect))
                out.append({KTCollectionViewLayoutAttributes::CategoryCell, QString(),
                            KTIndexPath::forItem(i, s), sec.items[size_t(i)], 0, false});
        if (!sec.footer.isEmpty() && sec.footer.intersects(rect))
            out.append(
                *layoutAttributesForSupplementaryView(KTCollectionView::ElementKindSectionFooter, {s, 0}));
    }
    return out;
}

std::optional<KTCollectionViewLayoutAttributes>
KTCollectionViewFlowLayout::layoutAttributesForItem(const KTIndexPath& ip) const {
    if (ip.section < 0 || ip.section >= int(m_sections.size()))
        return std::nullopt;
    const Section& sec = m_sections[size_t(ip.section)];
    if (ip.row < 0 || ip.row >= int(sec.items.size()))
        return std::nullopt;
    return KTCollectionViewLayoutAttributes{
        KTCollectionViewLayoutAttributes::CategoryCell, QString(), ip, sec.items[size_t(ip.row)], 0, false};
}

std::optional<KTCollectionViewLayoutAttributes>
KTCollectionViewFlowLayout::layoutAttributesForSupplementaryView(const QString& kind,
                                                                 const KTIndexPath& ip) const {
    if (ip.section < 0 || ip.section >= int(m_sections.size()))
        return std::nullopt;
    const Section& sec = m_sections[size_t(ip.section)];
    const bool header = kind == KTCollectionView::ElementKindSectionHeader;
    // An unknown kind gets an empty frame and so ends in the same nullopt as a section without
    // that header or footer.
    const QRectF frame = header                                               ? sec.header
                         : kind == KTCollectionView::ElementKindSectionFooter ? sec.footer
                                                                              : QRectF();
    if (frame.isEmpty())
        return std::nullopt;
    // The row asked for is ignored and returned as 0, so each header or footer has one index path.
    return KTCollectionViewLayoutAttributes{KTCollectionViewLayoutAttributes::CategorySupplementaryView,
                                            kind,
                                            KTIndexPath(ip.section, 0),
                                            frame,
                                            0,
                                            false};
}
