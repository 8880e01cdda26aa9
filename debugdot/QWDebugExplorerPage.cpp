/*
 * Shows the kept log lines, the user defaults and the running environment as three read-only text
 * tabs. showOver reuses a page that is already a direct child of the window or builds one, then
 * sizes, refreshes and raises it. reload pulls all three texts again, so what is on screen is a
 * snapshot that does not follow later changes. Closing deletes the page.
 */
#include "QWDebugExplorerPage.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "KTLocalization.h"
#include "KTLog.h"
#include "KTPaths.h"
#include "KTPhoneProfile.h"
#include "KTUserDefaults.h"
#include "QWDebugLogBuffer.h"

namespace {
QPlainTextEdit* makeText(QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setStyleSheet(QStringLiteral("background:#F7F7F7; color:#1F1F1F; border:none; font-size:11px;"));
    return text;
}

// Flattens a setting to one string: maps and lists become compact JSON, and byte arrays show only
// their size, so 16 bytes read "<16 bytes>". Anything else relies on QVariant's own conversion,
// which gives an empty string for types that have none.
QString describe(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    return value.toString();
}
} // namespace

QWDebugExplorerPage::QWDebugExplorerPage(QWidget* parent) : QWidget(parent) {
    // A QWidget subclass does not paint its style sheet background without this attribute, and the
    // window below would show through.
    setAttribute(Qt::WA_StyledBackground);
    // The class selector keeps this background from cascading to the child widgets.
    setStyleSheet(QStringLiteral("QWDebugExplorerPage { background:#FFFFFF; }"));
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the header clear of the phone's status bar.
    layout->setContentsMargins(12, KTPhoneProfile::current().statusBarHeight, 12, 12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Debug"), this);
    title->setStyleSheet(QStringLiteral("font-size:18px; font-weight:600; color:#1F1F1F;"));
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setFixedSize(32, 32);
    close->setStyleSheet(QStringLiteral("border:none; font-size:18px; color:#8A8A8A;"));
    // Deletion waits for the event loop, because the button sending this signal is itself a child
    // of the page.
    connect(close, &QPushButton::clicked, this, &QWidget::deleteLater);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(close);
    layout->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_log = makeText(m_tabs);
    m_settings = makeText(m_tabs);
    m_environment = makeText(m_tabs);
    m_tabs->addTab(m_log, QStringLiteral("Log"));
    m_tabs->addTab(m_settings, QStringLiteral("Settings"));
    m_tabs->addTab(m_environment, QStringLiteral("Environment"));
    layout->addWidget(m_tabs);
    // Must come after the three text views exist, as reload() writes to them directly.
    reload();
}

QWDebugExplorerPage* QWDebugExplorerPage::showOver(QWidget* window) {
    if (!window)
        return nullptr;
    // The empty name matches any object name, so the type and the direct parent alone identify the
    // page.
    auto* page = window->findChild<QWDebugExplorerPage*>(QString(), Qt::FindDirectChildrenOnly);
    if (!page)
        page = new QWDebugExplorerPage(window);
    // Set on every call, so a reused page takes the window's present size.
    page->setGeometry(window->rect());
    page->reload();
    page->show();
    page->raise();
    return page;
}

void QWDebugExplorerPage::reload() {
    m_log->setPlainText(logText());
    m_settings->setPlainText(settingsText());
    m_environment->setPlainText(environmentText());
}

QString QWDebugExplorerPage::logText() const {
    return QWDebugLogBuffer::lines().join(QLatin1Char('\n'));
}

QString QWDebugExplorerPage::settingsText() const {
    auto& defaults = KTUserDefaults::standard();
    QStringList keys = defaults.allKeys();
    keys.sort();
    QStringList out;
    for (const QString& key : keys) {
        // Converted before masking, so a map or list is masked as one JSON string, and only its
        // top-level key decides which masking applies.
        const QString value = describe(defaults.object(key));
        // A page people screenshot must not show secrets in the clear.
        out << key + QStringLiteral(" = ") +
                   (KTRedact::isSensitiveKey(key) ? KTRedact::secret(value) : KTRedact::text(value));
    }
    return out.join(QLatin1Char('\n'));
}

QString QWDebugExplorerPage::environmentText() const {
    const auto& phone = KTPhoneProfile::current();
    QStringList out;
    // Passing both strings in one arg() call keeps a "%2" inside the application name from being
    // replaced.
    out << QStringLiteral("app = %1 %2")
               .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    out << QStringLiteral("build = %1")
               .arg(KTLog::isDebugBuild() ? QStringLiteral("debug") : QStringLiteral("release"));
    // qVersion() reports the Qt library loaded at run time, which may differ from the one compiled
    // against.
    out << QStringLiteral("Qt = %1").arg(QString::fromLatin1(qVersion()));
    out << QStringLiteral("language = %1").arg(KTLocalization::currentLanguage());
    out << QStringLiteral("phone = %1 %2x%3").arg(phone.name).arg(phone.width).arg(phone.height);
    out << QStringLiteral("data = %1").arg(KTPaths::appData());
    out << QStringLiteral("documents = %1").arg(KTPaths::documents());
    out << QStringLiteral("caches = %1").arg(KTPaths::caches());
    out << QStringLiteral("defaults = %1").arg(KTUserDefaults::standard().filePath());
    return out.join(QLatin1Char('\n'));
}
