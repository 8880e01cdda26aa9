#pragma once

#include <QWidget>
#include <functional>

class KOMenuDetailViewModel;
class KTButton;
class KTImageView;
class QLabel;

// The detail table's header: the recipe picture, then a white card with the name, the preparation
// and cooking times and the servings. The favourite heart is built but kept hidden.
class KOMenuDetailHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit KOMenuDetailHeaderView(QWidget* parent = nullptr);

    void setViewModel(KOMenuDetailViewModel* viewModel);
    std::function<void(KTButton*)> favoritesCallBack;

    KTImageView* headerImageView() const { return m_picture; }
    QWidget* heartView() const { return m_heartView; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* timesLabel() const { return m_times; }
    KTButton* heartBtn() const { return m_heart; }

    // The header's height for a screen width: the picture (14/15 of the width) and the card.
    static int headerHeightForWidth(int width) { return width * 14 / 15 + 170; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    KOMenuDetailViewModel* m_viewModel = nullptr;
    KTImageView* m_picture = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_times = nullptr;
    QWidget* m_heartView = nullptr;
    KTButton* m_heart = nullptr;
    QString m_shownUrl;
};
