#include "pdf/KOPdfDocumentView.h"

#include <KTScrollView.h>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Around and between the pages, in the app's page grey.
constexpr int kPageGap = 8;
const QColor kGapColour(0xF5, 0xF6, 0xF8);
// One notch of the wheel, or one Ctrl+plus, enlarges by a quarter.
constexpr qreal kZoomStep = 1.25;
// A double click enlarges the page at the view's width to twice it.
constexpr qreal kDoubleClickZoom = 2.0;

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
    // The keys that enlarge are the view's, wherever in it the focus was given by a click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    m_scroll->setFocusProxy(this);
    m_scroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);
}

bool KOPdfDocumentView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return KOPdfView::eventFilter(watched, event);
        // A notch is 120; a touchpad sends smaller steps, which enlarge in proportion.
        const qreal notches = wheel->angleDelta().y() / 120.0;
        const QPointF at = m_scroll->viewport()->mapFrom(this, mapFromGlobal(wheel->globalPosition()));
        if (notches != 0)
            zoomAround(m_zoom * std::pow(kZoomStep, notches), at);
        // Taken: a wheel event not accepted goes on to the parents, which would scroll too.
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && m_loaded) {
        auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton)
            return KOPdfView::eventFilter(watched, event);
        const QPointF at = m_scroll->viewport()->mapFrom(this, mapFromGlobal(click->globalPosition()));
        zoomAround(m_zoom > kMinimumZoom ? kMinimumZoom : kDoubleClickZoom, at);
        click->accept();
        return true;
    }
    return KOPdfView::eventFilter(watched, event);
}

void KOPdfDocumentView::keyPressEvent(QKeyEvent* event) {
    const QPointF centre = QRectF(m_scroll->viewport()->rect()).center();
    // Ctrl with "+" or "=" (the same key without Shift on most keyboards), "-", or "0".
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomAround(m_zoom * kZoomStep, centre);
            return;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            zoomAround(m_zoom / kZoomStep, centre);
            return;
        case Qt::Key_0:
            zoomAround(kMinimumZoom, centre);
            return;
        default:
            break;
        }
    }
    if (event->matches(QKeySequence::ZoomIn)) {
        zoomAround(m_zoom * kZoomStep, centre);
        return;
    }
    if (event->matches(QKeySequence::ZoomOut)) {
        zoomAround(m_zoom / kZoomStep, centre);
        return;
    }
    KOPdfView::keyPressEvent(event);
}

void KOPdfDocumentView::zoomAround(qreal zoom, const QPointF& anchor) {
    zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    if (!m_loaded || std::abs(zoom - m_zoom) < 1e-6)
        return;
    // The point of the pages under the anchor, as the pages were before.
    const QPointF point = (m_scroll->contentOffset() + anchor) / m_zoom;
    m_zoom = zoom;
    layoutPages();
    m_scroll->setContentOffset(point * m_zoom - anchor);
}

bool KOPdfDocumentView::load(const QString& path) {
    m_images.clear();
    m_drawn = false;
    m_zoom = kMinimumZoom;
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
    // Everything, gaps included, is the layout at the view's width times the zoom, so that a point
    // of the pages moves in proportion when the zoom changes.
    m_pageRects.clear();
    const qreal zoom = m_zoom;
    const qreal width = std::max(1, this->width() - 2 * kPageGap);
    qreal y = kPageGap;
    for (int page = 0; page < pageCount(); ++page) {
        const QSizeF points = m_document->pagePointSize(page);
        const qreal height = points.width() > 0 ? points.height() * width / points.width() : width;
        m_pageRects.append(
            QRectF(kPageGap * zoom, y * zoom, width * zoom, std::max(1.0, height) * zoom).toRect());
        y += height + kPageGap;
    }
    m_scroll->setContentSize(QSize(int(std::lround(this->width() * zoom)),
                                   m_pageRects.isEmpty() ? 1 : int(std::lround(y * zoom))));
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
