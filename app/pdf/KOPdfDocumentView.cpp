#include "pdf/KOPdfDocumentView.h"

#include <KTScrollView.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QResizeEvent>

namespace {

// Around and between the pages, in the app's page grey.
constexpr int kPageGap = 8;
const QColor kGapColour(0xF5, 0xF6, 0xF8);

// The scroll view's content: it asks the view to draw the pages it shows.
class KOPdfPagesContent : public QWidget {
public:
    explicit KOPdfPagesContent(KOPdfDocumentView* owner) : m_owner(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_owner->paintPages(painter, event->rect());
    }

private:
    KOPdfDocumentView* m_owner;
};

} // namespace

KOPdfDocumentView::KOPdfDocumentView(QWidget* parent)
    : KOPdfView(parent), m_document(new QPdfDocument(this)), m_scroll(new KTScrollView(this)) {
    m_scroll->setObjectName(QStringLiteral("pdfScroll"));
    auto* content = new KOPdfPagesContent(this);
    content->setObjectName(QStringLiteral("pdfPages"));
    m_scroll->setWidget(content);
    m_scroll->setAlwaysBounceVertical(true);
    QPalette grey = m_scroll->viewport()->palette();
    grey.setColor(QPalette::Window, kGapColour);
    m_scroll->viewport()->setPalette(grey);
    m_scroll->viewport()->setAutoFillBackground(true);
}

bool KOPdfDocumentView::load(const QString& path) {
    m_images.clear();
    m_drawn = false;
    m_loaded = m_document->load(path) == QPdfDocument::Error::None && m_document->pageCount() > 0;
    if (!m_loaded)
        m_document->close();
    layoutPages();
    m_scroll->setContentOffset(QPointF(0, 0));
    m_scroll->contentWidget()->update();
    return m_loaded;
}

int KOPdfDocumentView::pageCount() const {
    return m_loaded ? m_document->pageCount() : 0;
}

void KOPdfDocumentView::resizeEvent(QResizeEvent* event) {
    KOPdfView::resizeEvent(event);
    m_scroll->setGeometry(rect());
    layoutPages();
}

void KOPdfDocumentView::layoutPages() {
    m_pageRects.clear();
    const int width = std::max(1, this->width() - 2 * kPageGap);
    int y = kPageGap;
    for (int page = 0; page < pageCount(); ++page) {
        const QSizeF points = m_document->pagePointSize(page);
        const int height =
            points.width() > 0 ? int(std::lround(points.height() * width / points.width())) : width;
        m_pageRects.append(QRect(kPageGap, y, width, std::max(1, height)));
        y += height + kPageGap;
    }
    m_scroll->setContentSize(QSize(this->width(), m_pageRects.isEmpty() ? 1 : y));
    m_scroll->contentWidget()->update();
}

QImage KOPdfDocumentView::pageImage(int page, const QSize& size, qreal ratio) {
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    auto it = m_images.find(page);
    if (it != m_images.end() && it->size() == pixels)
        return *it;
    QImage image = m_document->render(page, pixels);
    image.setDevicePixelRatio(ratio);
    m_images.insert(page, image);
    return image;
}

void KOPdfDocumentView::paintPages(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, kGapColour);
    if (!m_loaded)
        return;
    const qreal ratio = m_scroll->contentWidget()->devicePixelRatioF();
    for (int page = 0; page < m_pageRects.size(); ++page) {
        const QRect place = m_pageRects.at(page);
        if (!place.intersects(rect))
            continue;
        painter.fillRect(place, Qt::white);
        const QImage image = pageImage(page, place.size(), ratio);
        if (!image.isNull())
            painter.drawImage(place.topLeft(), image);
    }
    // A long manual keeps only the pages about the view.
    if (m_images.size() > 6) {
        const QRect near = rect.adjusted(0, -rect.height(), 0, rect.height());
        for (auto it = m_images.begin(); it != m_images.end();)
            it = m_pageRects.value(it.key()).intersects(near) ? std::next(it) : m_images.erase(it);
    }
    if (!m_drawn) {
        m_drawn = true;
        // Told once this paint is over: whoever listens may change the widgets around.
        QMetaObject::invokeMethod(
            this, [this] { emit drawn(); }, Qt::QueuedConnection);
    }
}

extern "C" Q_DECL_EXPORT KOPdfView* korvel_pdf_create_view(QWidget* parent) {
    return new KOPdfDocumentView(parent);
}
