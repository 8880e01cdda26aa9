#pragma once

#include <QString>
#include <QWidget>

// Shows a PDF file's pages one below the other at the view's width, scrolled with a finger, and
// enlarged with the keyboard or the wheel as the phone's pinch does. The drawing library behind it
// is a module of its own, loaded with the first view, so a start of the app never pays for it; it
// draws a small manual at once, where the web engine's viewer takes seconds to start.
class KOPdfView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A new view, or nullptr when the module cannot be loaded.
    static KOPdfView* create(QWidget* parent);

    // Opens the file; false when it is no PDF that can be read (nothing is drawn then).
    virtual bool load(const QString& path) = 0;
    virtual int pageCount() const = 0;
    // Whether the pages in view have been drawn since the file was opened.
    virtual bool isDrawn() const = 0;
    // How much the pages are enlarged: 1 fits them to the view's width (the page as it opens).
    // Ctrl+wheel enlarges around the pointer, Ctrl+plus and Ctrl+minus around the view's centre, a
    // double click toggles between the width and twice it, Ctrl+0 fits the width again.
    virtual qreal zoom() const = 0;

signals:
    // The pages in view have been drawn for the first time since the file was opened.
    void drawn();
};
