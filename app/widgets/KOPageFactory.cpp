/*
 * Makes pages from a table of makers keyed by class name, and marks each page with the name it was
 * asked for. The identity checks read that mark first, so a placeholder answers to the name of the
 * page it stands in for.
 */
#include "widgets/KOPageFactory.h"

#include <KTFont.h>

#include <QLabel>
#include <QVBoxLayout>

namespace {
const char* const kClassNameProperty = "koPageClassName";
}

// A function-local table is built on first use, so makers registered during library loading find
// it ready whatever the load order.
QHash<QString, KOPageFactory::Maker>& KOPageFactory::makers() {
    // Each folder registers its pages when the library loads (its KO...Pages.cpp).
    static QHash<QString, Maker> table;
    return table;
}

void KOPageFactory::registerClass(const QString& className, Maker maker) {
    // A second registration under the same name replaces the first; pages already made are
    // unaffected.
    makers().insert(className, std::move(maker));
}

void KOPageFactory::unregisterClass(const QString& className) {
    makers().remove(className);
}

bool KOPageFactory::isRegistered(const QString& className) {
    return makers().contains(className);
}

KTViewController* KOPageFactory::create(const QString& className) {
    KTViewController* page = nullptr;
    const auto it = makers().constFind(className);
    // An empty maker, or one that returns null, also ends in a placeholder.
    if (it != makers().constEnd() && *it)
        page = (*it)();
    if (!page)
        page = new KOPlaceholderPage(className);
    page->setProperty(kClassNameProperty, className);
    return page;
}

QString KOPageFactory::classNameOf(const QObject* page) {
    if (!page)
        return {};
    const QVariant name = page->property(kClassNameProperty);
    if (name.isValid())
        return name.toString();
    return QString::fromLatin1(page->metaObject()->className());
}

bool KOPageFactory::isPageOfClass(const QObject* page, const QString& className) {
    if (!page)
        return false;
    if (classNameOf(page) == className)
        return true;
    // Catches subclasses of the named class, which the exact comparison above misses.
    return page->inherits(className.toLatin1().constData());
}

KOPlaceholderPage::KOPlaceholderPage(const QString& className, QObject* parent)
    : KTViewController(parent), m_className(className) {
    setObjectName(className);
}

void KOPlaceholderPage::viewDidLoad() {
    auto* layout = new QVBoxLayout(view());
    auto* label = new QLabel(m_className, view());
    label->setObjectName(QStringLiteral("placeholderName"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(KTFont::regular(15));
    label->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    layout->addWidget(label);
}
