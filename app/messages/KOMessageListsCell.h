#pragma once

#include <KTTableViewCell.h>

class KTImageView;
class KTLabel;
class QLabel;

// A row of a message list: a white card with the message icon, the text and the time. In edit
// mode the row shows the app's own check mark; its swipe action shows the app's delete image.
class KOMessageListsCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMessageListsCell"
    static constexpr int RowHeight = 96;
    explicit KOMessageListsCell(QWidget* parent = nullptr);

    QWidget* bgView() const { return m_bg; }
    KTImageView* pictureView() const { return m_picture; }
    // One line, ending in "…" when the text is longer than the row.
    KTLabel* titleLabel() const { return m_title; }
    QLabel* timeLabel() const { return m_time; }
    // The check image the row shows in edit mode now.
    QString markImageName() const;

    void setSelected(bool selected, bool animated = false) override;
    void setEditing(bool editing) override;

    // The swipe action of a row: the delete image alone, 0.9375 times as wide as the row is high.
    static QWidget* makeSwipeDeleteButton(int rowHeight, std::function<void()> action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The card and its contents, to the width the row's content has now.
    void layoutCard();

    QWidget* m_bg;
    KTImageView* m_picture;
    KTLabel* m_title;
    QLabel* m_time;
};
