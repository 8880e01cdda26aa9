#pragma once

#include "KTScrollView.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

// How the tags of a KTTagCloudView look, normal and selected. A tag is its text's size plus
// extraSize, then held to exactHeight and to minWidth..maxWidth when those are set (> 0).
struct KTTagConfig {
    QFont font;
    QColor textColor = Qt::black;
    QColor selectedTextColor = Qt::black;
    QColor backgroundColor = Qt::transparent;
    QColor selectedBackgroundColor = Qt::transparent;
    QColor borderColor = Qt::transparent;
    QColor selectedBorderColor = Qt::transparent;
    double cornerRadius = 0;
    double selectedCornerRadius = 0;
    QSize extraSize;
    int exactHeight = 0;
    int minWidth = 0;
    int maxWidth = 0;
};

// A cloud of text tags: wrapped over lines (vertical) or in one scrolling line (horizontal).
// A tap asks shouldTapTag, then (with selection on) toggles the tag within the selection limit
// and reports it through didTapTag with the tag's new state.
class KTTagCloudView : public KTScrollView {
    Q_OBJECT
public:
    enum ScrollDirection : int { ScrollDirectionVertical = 0, ScrollDirectionHorizontal = 1 };

    explicit KTTagCloudView(QWidget* parent = nullptr);

    KTTagConfig defaultConfig() const { return m_config; }
    void setDefaultConfig(const KTTagConfig& config);
    ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(ScrollDirection direction);
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }
    // 0: no limit.
    void setSelectionLimit(int limit) { m_selectionLimit = limit; }
    void setEnableTagSelection(bool enable) { m_selectionOn = enable; }

    void addTag(const QString& text);
    void addTags(const QStringList& texts);
    void removeAllTags();
    QStringList allTags() const;
    int tagCount() const { return int(m_tags.size()); }
    void setTagSelected(int index, bool selected);
    bool isTagSelected(int index) const;
    QList<int> selectedIndexes() const;

    // The tags' extent at the view's width (one line's height when horizontal).
    int contentHeight() const;
    // Where the tag is drawn, in the content's coordinates.
    QRect tagRect(int index) const;
    // A tap on the tag, as a finger gives it.
    void tapTag(int index);

    std::function<bool(int index, const QString& text)> shouldTapTag;
    std::function<void(int index, const QString& text, bool selected)> didTapTag;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KTTagCloudContent;
    struct Tag {
        QString text;
        bool selected = false;
        QRect rect;
    };
    QSize tagSize(const QString& text) const;
    void relayout();

    QList<Tag> m_tags;
    KTTagConfig m_config;
    ScrollDirection m_direction = ScrollDirectionVertical;
    int m_hSpacing = 8;
    int m_vSpacing = 8;
    int m_selectionLimit = 0;
    bool m_selectionOn = true;
    QSize m_content;
};
