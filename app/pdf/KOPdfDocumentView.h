#pragma once

#include "widgets/KOPdfView.h"

#include <QHash>
#include <QImage>
#include <QList>

class KTScrollView;
class QPdfDocument;

// KOPdfView on Qt's PDF library: the pages at the view's width times the zoom, one below the other
// with a narrow gap, each drawn when it first comes into view and kept for the size it was drawn at.
class KOPdfDocumentView : public KOPdfView {
    Q_OBJECT
public:
    explicit KOPdfDocumentView(QWidget* parent);

    bool load(const QString& path) override;
    int pageCount() const override;
    bool isDrawn() const override { return m_drawn; }
    qreal zoom() const override { return m_zoom; }

    // The enlargement's limits: the view's width, and four times it (body text of a manual at
    // about 28 px).
    static constexpr qreal kMinimumZoom = 1.0;
    static constexpr qreal kMaximumZoom = 4.0;
    // Enlarges to zoom (within the limits), keeping the point of the pages at anchor (in the
    // scroll view's visible area) where it is.
    void zoomAround(qreal zoom, const QPointF& anchor);

    // Draws the pages that meet rect of the scroll view's content on painter.
    void paintPages(QPainter& painter, const QRect& rect);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPages();
    QImage pageImage(int page, const QSize& size, qreal ratio);

    QPdfDocument* m_document = nullptr;
    KTScrollView* m_scroll = nullptr;
    // Each page's place in the content.
    QList<QRect> m_pageRects;
    QHash<int, QImage> m_images;
    qreal m_zoom = kMinimumZoom;
    bool m_loaded = false;
    bool m_drawn = false;
};
