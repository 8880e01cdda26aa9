#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "KTAnimator.h"

class KOCarouselIndicator;

// A page indicator whose current page may have its own size (a short bar among dots), that can
// show images instead of colours, follows its content alignments and insets, and can animate a
// page change. It takes no touches unless user interaction is turned on; then every accepted
// page change emits valueChanged().
class KOCarouselControl : public QWidget {
    Q_OBJECT
public:
    // Horizontal and vertical content alignments, numbered as the control's alignments are.
    enum HorizontalAlignment : int {
        HorizontalAlignmentCenter = 0,
        HorizontalAlignmentLeft = 1,
        HorizontalAlignmentRight = 2,
        HorizontalAlignmentFill = 3,
        HorizontalAlignmentLeading = 4,
        HorizontalAlignmentTrailing = 5,
    };
    enum VerticalAlignment : int {
        VerticalAlignmentCenter = 0,
        VerticalAlignmentTop = 1,
        VerticalAlignmentBottom = 2,
        VerticalAlignmentFill = 3,
    };

    explicit KOCarouselControl(QWidget* parent = nullptr);

    qint64 numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(qint64 pages);
    qint64 currentPage() const { return m_currentPage; }
    void setCurrentPage(qint64 page);
    void setCurrentPage(qint64 page, bool animate);

    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }
    double pageIndicatorSpaing() const { return m_spacing; }
    void setPageIndicatorSpaing(double spacing);
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF& inset) { m_inset = inset; }
    // Room the indicators need: every indicator at the other pages' width plus the gaps and the
    // insets; with no indicators, the insets alone.
    QSizeF contentSize() const;

    QColor pageIndicatorTintColor() const { return m_tint; }
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(const QColor& color);
    QImage pageIndicatorImage() const { return m_image; }
    void setPageIndicatorImage(const QImage& image);
    QImage currentPageIndicatorImage() const { return m_currentImage; }
    void setCurrentPageIndicatorImage(const QImage& image);
    // Qt::Alignment-free content mode of image indicators: 4 centres the image (default),
    // 0 scales it to fill, 1 fits it, 2 fills it keeping its aspect.
    int indicatorImageContentMode() const { return m_contentMode; }
    void setIndicatorImageContentMode(int mode) { m_contentMode = mode; }
    QSizeF pageIndicatorSize() const { return m_size; }
    void setPageIndicatorSize(const QSizeF& size);
    QSizeF currentPageIndicatorSize() const { return m_currentSize; }
    void setCurrentPageIndicatorSize(const QSizeF& size);
    double animateDuring() const { return m_animateDuring; }
    void setAnimateDuring(double seconds) { m_animateDuring = seconds; }

    int contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(int alignment);
    int contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(int alignment);

    bool isUserInteractionEnabled() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void setUserInteractionEnabled(bool enabled);

    // The indicator views in page order, and their laid-out frames.
    QList<QWidget*> indicatorViews() const;
    QRectF indicatorFrame(int index) const;
    QColor indicatorColor(int index) const;

signals:
    void valueChanged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateIndicatorViews();
    void updateIndicatorViewsBehavior(bool animated = false);
    void layoutIndicatorViews();
    void requestLayout();
    bool hasHost() const { return parentWidget() != nullptr || m_forceUpdate; }

    qint64 m_numberOfPages = 0;
    qint64 m_currentPage = 0;
    bool m_hidesForSinglePage = false;
    double m_spacing = 10;
    QMarginsF m_inset;
    QColor m_tint{128, 128, 128};
    QColor m_currentTint = Qt::white;
    QImage m_image;
    QImage m_currentImage;
    int m_contentMode = 4;
    QSizeF m_size{6, 6};
    QSizeF m_currentSize{6, 6};
    double m_animateDuring = 0.3;
    int m_hAlign = HorizontalAlignmentCenter;
    int m_vAlign = VerticalAlignmentCenter;
    QList<KOCarouselIndicator*> m_indicators;
    bool m_forceUpdate = false;
    bool m_animating = false;
    KTAnimationHandle m_colourAnimation;
};
