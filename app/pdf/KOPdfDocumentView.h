#pragma once

#include "widgets/KOPdfView.h"

#include <QHash>
#include <QImage>
#include <QList>

class KTScrollView;
class QPdfDocument;

// KOPdfView on Qt's PDF library: the pages at the view's width, one below the other with a narrow
// gap, each drawn when it first comes into view and kept for the width it was drawn at.
class KOPdfDocumentView : public KOPdfView {
    Q_OBJECT
public:
    explicit KOPdfDocumentView(QWidget* parent);

    bool load(const QString& path) override;
    int pageCount() const override;
    bool isDrawn() const override { return m_drawn; }

    // Draws the pages that meet rect of the scroll view's content on painter.
    void paintPages(QPainter& painter, const QRect& rect);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPages();
    QImage pageImage(int page, const QSize& size, qreal ratio);

    QPdfDocument* m_document = nullptr;
    KTScrollView* m_scroll = nullptr;
    // Each page's place in the content.
    QList<QRect> m_pageRects;
    QHash<int, QImage> m_images;
    bool m_loaded = false;
    bool m_drawn = false;
};
