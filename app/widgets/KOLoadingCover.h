#pragma once

#include <QWidget>

// The spinner over a page's content while the page waits for it (the cloud, a download, a
// document being drawn). The page places it over its content, below its own bar, so that the way
// back stays within reach while it waits; hidden, it takes nothing from the page.
class KOLoadingCover : public QWidget {
    Q_OBJECT
public:
    explicit KOLoadingCover(QWidget* parent);

    // Puts itself on top of its siblings and turns the spinner.
    void start();
    void stop();
    bool isLoading() const { return m_loading; }

private:
    bool m_loading = false;
};
