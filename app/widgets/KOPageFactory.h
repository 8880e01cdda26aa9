#pragma once

#include <KTViewController.h>

#include <QHash>
#include <QString>
#include <functional>

// Pages the shell opens by class name (the login entry, the binding start page, the four tab
// roots, the settings and language pages). Each subsystem registers its page's maker under the
// class name; a name nobody registered yet gives a placeholder page that shows the name, so the
// shell runs before every page exists and a later registration simply replaces the placeholder.
class KOPageFactory {
public:
    using Maker = std::function<KTViewController*()>;

    static void registerClass(const QString& className, Maker maker);
    // Registers Page, made with its default constructor, under className.
    template <class Page> static void registerClass(const QString& className) {
        registerClass(className, []() -> KTViewController* { return new Page; });
    }
    static void unregisterClass(const QString& className);
    static bool isRegistered(const QString& className);

    // A new page of that class (a placeholder when none is registered); never null.
    static KTViewController* create(const QString& className);

    // The class name a page was made under: the factory's name, else its QObject class name.
    static QString classNameOf(const QObject* page);
    static bool isPageOfClass(const QObject* page, const QString& className);

private:
    static QHash<QString, Maker>& makers();
};

// What stands in for a page whose subsystem is not built yet: a white page with its name.
class KOPlaceholderPage : public KTViewController {
    Q_OBJECT
public:
    explicit KOPlaceholderPage(const QString& className, QObject* parent = nullptr);
    QString pageClassName() const { return m_className; }

protected:
    void viewDidLoad() override;

private:
    QString m_className;
};
