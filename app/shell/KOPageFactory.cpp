/*
 * Builds pages from class names given as strings and answers which class a page stands for. A
 * single table maps each name to a maker; create() looks the name up, falls back to a placeholder
 * page, and stamps the requested name on the result as a property. classNameOf() and
 * isPageOfClass() read that stamp first and use Qt's own class information only for pages made
 * elsewhere. Other subsystems must therefore add their makers before the first create() for their
 * names, or a placeholder comes back.
 */
#include "shell/KOPageFactory.h"

#include "account/KOChangeBindPhoneVC.h"
#include "account/KOChangePwdShowVC.h"
#include "account/KOInputPhoneNumVC.h"
#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceEditNameController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceRemindController.h"
#include "binding/KODeviceShareController.h"
#include "messages/KOMessageCenterController.h"
#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineViewController.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenMenuController.h"
#include "shell/KOChangeEnvViewController.h"
#include "shell/KOTabBarController.h"

#include "recipedetail/KOMenuDetailController.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KORecipeSearchController.h"

#include <KTFont.h>

#include <QLabel>
#include <QVBoxLayout>

namespace {
// The key under which create() stores the requested name and classNameOf() finds it again. No page
// class needs to declare it, since QObject keeps undeclared names as dynamic properties.
const char* const kClassNameProperty = "koPageClassName";
}

// The table is a local static, filled on the first call, so a registration made early in the
// program's start still finds it ready. It is returned by reference: what registerClass() and
// unregisterClass() change is what create() sees next.
QHash<QString, KOPageFactory::Maker>& KOPageFactory::makers() {
    // The shell's own pages are always there; other subsystems add theirs.
    static QHash<QString, Maker> table{
        {QStringLiteral("KOTabBarController"), []() -> KTViewController* { return new KOTabBarController; }},
        {QStringLiteral("KOChangeEnvViewController"),
         []() -> KTViewController* { return new KOChangeEnvViewController; }},
        {QStringLiteral("KOQuilOvenMenuController"),
         []() -> KTViewController* { return new KOQuilOvenMenuController; }},
        {QStringLiteral("KOQuilOvenFunController"),
         []() -> KTViewController* { return new KOQuilOvenFunController; }},
        {QStringLiteral("KOMineViewController"),
         []() -> KTViewController* { return new KOMineViewController; }},
        {QStringLiteral("KOAppSetupController"),
         []() -> KTViewController* { return new KOAppSetupController; }},
        {QStringLiteral("KOAppLanguageViewController"),
         []() -> KTViewController* { return new KOAppLanguageViewController; }},
        {QStringLiteral("KOAppAboutController"),
         []() -> KTViewController* { return new KOAppAboutController; }},
        {QStringLiteral("KOInfosEditController"),
         []() -> KTViewController* { return new KOInfosEditController; }},
        {QStringLiteral("KOMessageCenterController"),
         []() -> KTViewController* { return new KOMessageCenterController; }},
        {QStringLiteral("KOInfoWebVC"), []() -> KTViewController* { return new KOInfoWebVC; }},
        {QStringLiteral("KOBindPreviewViewController"),
         []() -> KTViewController* { return new KOBindPreviewViewController; }},
        {QStringLiteral("KODeviceMenuController"),
         []() -> KTViewController* { return new KODeviceMenuController; }},
        {QStringLiteral("KODeviceEditNameController"),
         []() -> KTViewController* { return new KODeviceEditNameController; }},
        {QStringLiteral("KODeviceRemindController"),
         []() -> KTViewController* { return new KODeviceRemindController; }},
        {QStringLiteral("KODeviceAboutController"),
         []() -> KTViewController* { return new KODeviceAboutController; }},
        {QStringLiteral("KODeviceShareController"),
         []() -> KTViewController* { return new KODeviceShareController; }},
        {QStringLiteral("KODeviceFeedBackController"),
         []() -> KTViewController* { return new KODeviceFeedBackController; }},
        {QStringLiteral("KOInputPhoneNumVC"), []() -> KTViewController* { return new KOInputPhoneNumVC; }},
        {QStringLiteral("KOChangePwdShowVC"), []() -> KTViewController* { return new KOChangePwdShowVC; }},
        {QStringLiteral("KOChangeBindPhoneVC"),
         []() -> KTViewController* { return new KOChangeBindPhoneVC; }},
        {QStringLiteral("KOMenuHomeViewController"),
         []() -> KTViewController* { return new KOMenuHomeViewController; }},
        {QStringLiteral("KORecipeSearchController"),
         []() -> KTViewController* { return new KORecipeSearchController; }},
        {QStringLiteral("KOMenuDetailController"),
         []() -> KTViewController* { return new KOMenuDetailController; }},
    };
    return table;
}

// A name already in the table gets the new maker in place of the old one, so a subsystem can also
// override one of the shell's own pages.
void KOPageFactory::registerClass(const QString& className, Maker maker) {
    makers().insert(className, std::move(maker));
}

// Takes out built-in entries as well; from then on create() answers that name with a placeholder.
// An unknown name changes nothing.
void KOPageFactory::unregisterClass(const QString& className) {
    makers().remove(className);
}

// Tells only that an entry exists. An entry holding an empty maker counts here, though create()
// gives a placeholder for it.
bool KOPageFactory::isRegistered(const QString& className) {
    return makers().contains(className);
}

// Never returns null: an unknown name, an empty maker and a maker that returns null all end in a
// KOPlaceholderPage. The page is made without a parent, so the caller has to take it over.
KTViewController* KOPageFactory::create(const QString& className) {
    KTViewController* page = nullptr;
    const auto it = makers().constFind(className);
    // Calling an empty std::function would throw, so the maker itself is tested as well as the
    // entry.
    if (it != makers().constEnd() && *it)
        page = (*it)();
    if (!page)
        page = new KOPlaceholderPage(className);
    // Placeholders are stamped too, so isPageOfClass() says yes for a missing page's name and code
    // that searches for pages by name works the same with either kind.
    page->setProperty(kClassNameProperty, className);
    return page;
}

// The stamped name wins over the C++ class name, because the two can differ: a placeholder made
// for "KOExamplePage" reports "KOExamplePage", not "KOPlaceholderPage".
QString KOPageFactory::classNameOf(const QObject* page) {
    if (!page)
        return {};
    const QVariant name = page->property(kClassNameProperty);
    if (name.isValid())
        return name.toString();
    // Reached for a page built directly with new, which carries no stamp. The name then comes from
    // the meta-object.
    return QString::fromLatin1(page->metaObject()->className());
}

// Tries the exact name first, then the inheritance chain, so a page also matches the name of a
// base class. A null page matches nothing.
bool KOPageFactory::isPageOfClass(const QObject* page, const QString& className) {
    if (!page)
        return false;
    if (classNameOf(page) == className)
        return true;
    // inherits() knows only classes that have a meta-object, and compares the names as plain
    // characters, hence the Latin-1 conversion.
    return page->inherits(className.toLatin1().constData());
}

KOPlaceholderPage::KOPlaceholderPage(const QString& className, QObject* parent)
    : KTViewController(parent), m_className(className) {
    // The wanted class name doubles as the object name, so the page can be told apart in an object
    // tree even without the stamp.
    setObjectName(className);
}

void KOPlaceholderPage::viewDidLoad() {
    // The layout is given the view as its parent, which installs it there and leaves the view to
    // own both the layout and the label.
    auto* layout = new QVBoxLayout(view());
    auto* label = new QLabel(m_className, view());
    label->setObjectName(QStringLiteral("placeholderName"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(KTFont::regular(15));
    label->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    layout->addWidget(label);
}
