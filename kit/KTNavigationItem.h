#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// What a page shows in the navigation bar while it is on top: its title and the widgets at the
// left and right ends. The bar shows the widgets as they are (the app draws its own buttons);
// the item owns them until the page goes away.
class KTNavigationItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KTNavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // A widget in the title's place (a segmented control, a logo); nullptr shows the title.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    QWidget* leftBarWidget() const { return m_left; }
    void setLeftBarWidget(QWidget* widget);
    QWidget* rightBarWidget() const { return m_right; }
    void setRightBarWidget(QWidget* widget);

    // Whether the bar offers its default back button when the page has no left widget.
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void adopt(QPointer<QWidget>& slot, QWidget* widget);
    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    bool m_hidesBackButton = false;
};
