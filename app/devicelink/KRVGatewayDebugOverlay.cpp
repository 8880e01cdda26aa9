/*
 * Keeps the last command and the last shadow as JSON and renders them into two labels on a host
 * widget. Showing a value only stores it, counts it and marks the text stale; reading a label
 * through its accessor creates it if needed and writes the pending text. Layout goes through those
 * accessors, so each label is measured with its current text. Placing the labels, changing their
 * visibility and resizing the host all end in a new layout.
 */
#include "devicelink/KRVGatewayDebugOverlay.h"

#include "KTPhoneProfile.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace {

// The dictionary as the overlay shows it: one "key = value;" per line, nested values indented,
// so a narrow label wraps between members rather than inside them.
QString describe(const QJsonValue& value, int depth) {
    // The closing brace uses the indent of its own depth and members sit one step of four spaces
    // further in, so {"a":{"b":1}} puts a at column 4 and b at column 8.
    const QString indent(depth * 4, QLatin1Char(' '));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QString out = QStringLiteral("{\n");
        for (auto it = object.begin(); it != object.end(); ++it)
            out += indent + QStringLiteral("    ") + it.key() + QStringLiteral(" = ") +
                   describe(it.value(), depth + 1) + QStringLiteral(";\n");
        return out + indent + QLatin1Char('}');
    }
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items << describe(item, depth + 1);
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Seventeen significant digits keep a double exact, at the price of long forms: 0.1 shows as
    // 0.10000000000000001.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QStringLiteral("<null>");
}

QLabel* makeDebugLabel(int tag) {
    auto* label = new QLabel;
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(15);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: blue; background-color: rgba(0, 0, 0, 77);"));
    // Clicks pass through to the widgets beneath, so the overlay does not block the app.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setProperty("tag", tag);
    return label;
}

} // namespace

QLabel* KRVGatewayDebugOverlay::controlLabel() {
    if (!m_controlLabel)
        m_controlLabel = makeDebugLabel(20);
    if (m_controlTextStale) {
        m_controlTextStale = false;
        m_controlLabel->setText(
            QStringLiteral("第%1次\n%2").arg(m_controlCount).arg(describe(m_controlShown, 0)));
    }
    return m_controlLabel;
}

QLabel* KRVGatewayDebugOverlay::updateLabel() {
    if (!m_updateLabel)
        m_updateLabel = makeDebugLabel(10);
    if (m_updateTextStale) {
        m_updateTextStale = false;
        const QJsonObject summary = m_summarise ? m_summarise(m_updateShown) : m_updateShown;
        m_updateLabel->setText(
            QStringLiteral("第%1次收到数据\n%2").arg(m_updateCount).arg(describe(summary, 0)));
    }
    return m_updateLabel;
}

// One shown label is enough, because layout refreshes and places both.
bool KRVGatewayDebugOverlay::labelsSeen() const {
    return m_host && (!m_updateHidden || !m_controlHidden);
}

void KRVGatewayDebugOverlay::resetCounts() {
    m_controlCount = 0;
    m_updateCount = 0;
}

void KRVGatewayDebugOverlay::layoutWithView(QWidget* view) {
    if (!view)
        return;
    // Without this the former host's resizes would still be delivered to this filter.
    if (m_host && m_host != view)
        m_host->removeEventFilter(this);
    m_host = view;
    // Reparenting a widget hides it, which is why applyVisibility has to run afterwards.
    updateLabel()->setParent(view);
    controlLabel()->setParent(view);
    view->installEventFilter(this);
    layout();
    applyVisibility();
    updateLabel()->raise();
    controlLabel()->raise();
}

void KRVGatewayDebugOverlay::layout() {
    if (!m_host)
        return;
    const int width = m_host->width();
    // The accessor writes any stale text first, so heightForWidth below measures what will be
    // shown.
    QLabel* update = updateLabel();
    const int top = KTPhoneProfile::current().statusBarHeight + 44;
    update->setGeometry(3, top, width / 2, update->heightForWidth(width / 2));
    QLabel* control = controlLabel();
    // The label grows upwards from the bottom edge: in a host 800 high, a text needing 120 starts
    // at 680.
    const int height = control->heightForWidth(width);
    control->setGeometry(0, m_host->height() - height, width, height);
}

bool KRVGatewayDebugOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        layout();
    // The resize is only observed, and the base class result lets the host handle it as usual.
    return QObject::eventFilter(watched, event);
}

void KRVGatewayDebugOverlay::setHidden(int mode) {
    if (mode == DebugViewsModeToggle) {
        m_updateHidden = !m_updateHidden;
        m_controlHidden = !m_controlHidden;
    } else {
        // Zero shows both labels, and any value other than zero and the toggle mode hides both.
        m_updateHidden = m_controlHidden = mode != 0;
    }
    applyVisibility();
}

void KRVGatewayDebugOverlay::applyVisibility() {
    // A label not yet placed in a window keeps only the flag; placing it applies it.
    if (updateLabel()->parentWidget())
        updateLabel()->setVisible(!m_updateHidden);
    if (controlLabel()->parentWidget())
        controlLabel()->setVisible(!m_controlHidden);
    // Labels shown again take their texts (read above) and their heights.
    layout();
}

void KRVGatewayDebugOverlay::showControl(const QJsonObject& dict) {
    // An empty command is neither counted nor shown and leaves the previous one in place, whereas
    // showUpdate counts an empty shadow too.
    if (dict.isEmpty())
        return;
    ++m_controlCount;
    m_controlShown = dict;
    m_controlTextStale = true;
    if (labelsSeen())
        layout();
}

void KRVGatewayDebugOverlay::showUpdate(const QJsonObject& shadow) {
    ++m_updateCount;
    m_updateShown = shadow;
    m_updateTextStale = true;
    if (labelsSeen())
        layout();
}
